#include "slideshow/gif_check.h"

#include <cstddef>

namespace orvane {

namespace {

// Reads forward through the bytes; a read of more than is left fails.
class Blocks {
 public:
  explicit Blocks(std::string_view s) : s_(s) {}

  bool byte(unsigned& b) {
    if (pos_ >= s_.size()) return false;
    b = static_cast<unsigned char>(s_[pos_++]);
    return true;
  }
  bool skip(std::size_t n) {
    if (s_.size() - pos_ < n) return false;
    pos_ += n;
    return true;
  }
  bool has(std::size_t n) const { return s_.size() - pos_ >= n; }
  // The little-endian 16-bit value `at` bytes ahead; those two bytes must be there.
  std::uint32_t u16(std::size_t at) const {
    return static_cast<unsigned char>(s_[pos_ + at]) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s_[pos_ + at + 1])) << 8;
  }
  // One data sub-block: its size byte, then that many bytes. Sets `size`.
  bool subBlock(unsigned& size) { return byte(size) && skip(size); }
  // Sub-blocks up to and including the empty one that ends them.
  bool subBlocks() {
    unsigned size;
    do {
      if (!subBlock(size)) return false;
    } while (size != 0);
    return true;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

// A colour table's length from a packed field: 3 bytes for each of 2^(n+1) colours.
std::size_t colourTable(unsigned packed) { return 3u * (2u << (packed & 7)); }

bool tooLarge(std::uint32_t w, std::uint32_t h) {
  return w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPictureArea;
}

GifCheck refused(std::uint32_t w, std::uint32_t h, const char* what) {
  return {false, "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels " + what};
}

constexpr unsigned kMaxCodeSize = 12;  // the loader's own limit of LZW code bits

}  // namespace

GifCheck checkGif(std::string_view mem) {
  if (mem.size() < 6 || (mem.substr(0, 6) != "GIF87a" && mem.substr(0, 6) != "GIF89a")) return {};
  Blocks b(mem);
  b.skip(6);
  // Logical screen descriptor: width, height, packed field, background, aspect.
  if (!b.has(7)) return {};
  const std::uint32_t sw = b.u16(0), sh = b.u16(2);
  if (tooLarge(sw, sh)) return refused(sw, sh, "is too large to show");
  unsigned packed = 0;
  b.skip(4);
  b.byte(packed);
  b.skip(2);
  if ((packed & 0x80) && !b.skip(colourTable(packed))) return {};

  // Whether the first image, the one the loader decodes, is whole; the walk
  // goes on after it only to check the sizes of the others.
  bool first = true, decodable = false;
  unsigned c;
  while (b.byte(c) && c != ';') {
    if (c == '!') {
      unsigned label, size;
      // The loader reads a graphic control extension's first sub-block even
      // when it is the empty one, then sub-blocks up to an empty one.
      if (!b.byte(label) || (label == 0xf9 && !b.subBlock(size)) || !b.subBlocks()) break;
    } else if (c == ',') {
      // Image descriptor: left, top, width, height, packed field.
      if (!b.has(9)) break;
      const std::uint32_t w = b.u16(4), h = b.u16(6);
      if (w == 0 || h == 0) return refused(w, h, "is empty");
      if (tooLarge(w, h)) return refused(w, h, "is too large to show");
      b.skip(8);
      b.byte(packed);
      unsigned codeSize;
      if (((packed & 0x80) && !b.skip(colourTable(packed))) || !b.byte(codeSize) || !b.subBlocks())
        break;
      if (first) decodable = codeSize <= kMaxCodeSize;
      first = false;
    }
    // Any other byte stands between blocks, and the loader passes over it.
  }
  return {decodable, {}};
}

}  // namespace orvane
