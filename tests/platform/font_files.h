// Font files for the font-coverage tests: the bytes of a file, and a font
// collection (.ttc) made from whole single-font files, as Windows ships
// msgothic.ttc and YuGothR.ttc.
#ifndef ORVANE_TESTS_PLATFORM_FONT_FILES_H_
#define ORVANE_TESTS_PLATFORM_FONT_FILES_H_

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orvane {

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void putU32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

inline std::uint32_t getU32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// "ttcf", version 1.0, the faces' count and offsets, then each face's file
// with the offsets of its tables moved by where the face now starts.
inline std::string collectionOf(const std::vector<std::string>& faces) {
  std::string out = "ttcf";
  out.append(8 + 4 * faces.size(), '\0');
  putU32(out, 4, 0x00010000u);
  putU32(out, 8, static_cast<std::uint32_t>(faces.size()));
  for (std::size_t k = 0; k < faces.size(); ++k) {
    while (out.size() % 4) out += '\0';
    const std::uint32_t start = static_cast<std::uint32_t>(out.size());
    putU32(out, 12 + 4 * k, start);
    std::string face = faces[k];
    const unsigned tables =
        static_cast<unsigned char>(face[4]) << 8 | static_cast<unsigned char>(face[5]);
    for (unsigned i = 0; i < tables; ++i) {
      const std::size_t record = 12 + 16 * i;
      putU32(face, record + 8, getU32(face, record + 8) + start);
    }
    out += face;
  }
  return out;
}

}  // namespace orvane

#endif  // ORVANE_TESTS_PLATFORM_FONT_FILES_H_
