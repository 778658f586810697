// A 3 x 2 GIF for tests: palette red, blue; the top-left pixel blue, the rest red.
#ifndef ORVANE_TESTS_SUPPORT_TINY_GIF_H_
#define ORVANE_TESTS_SUPPORT_TINY_GIF_H_

#include <cstdint>
#include <initializer_list>
#include <string>

namespace orvane {

inline const std::string& tinyGif() {
  static const unsigned char bytes[] = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00,
      0x00, 0x00, 0x00, 0xff, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
      0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x02, 0x03, 0x0c, 0x7e, 0x05, 0x00, 0x3b};
  static const std::string gif(reinterpret_cast<const char*>(bytes), sizeof bytes);
  return gif;
}

// A GIF of 35 bytes declaring a screen of sw x sh and one image of w x h at
// (0, 0): two colours, black and white, and LZW data for one black pixel.
inline std::string sizedGif(std::uint16_t sw, std::uint16_t sh, std::uint16_t w, std::uint16_t h) {
  auto u16 = [](std::uint16_t v) {
    return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  };
  auto bytes = [](std::initializer_list<unsigned char> b) {
    return std::string(b.begin(), b.end());
  };
  return "GIF89a" + u16(sw) + u16(sh) + bytes({0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff}) + "," +
         u16(0) + u16(0) + u16(w) + u16(h) + bytes({0, 2, 2, 0x44, 1, 0, ';'});
}

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_TINY_GIF_H_
