// The walk over the blocks, then, for the first image, a run of SDL_image
// 1.2.12's LZW reader (GetCode and LWZReadByte in IMG_gif.c, which Debian's
// libsdl-image1.2 has unchanged) that makes no pixels: it reads the codes the
// loader would read, from the same sub-blocks, until the loader would stop,
// and keeps only each table entry's length. That loader trusts its table: an
// entry that leads back to itself makes it push onto its stack of 8192 values
// without end (a write past a static array), and a code of 13 bits indexes past
// its 4096 entries. Every entry leads to a lower one when each code is at most
// the next free entry and the first after a clear code is a colour, so the run
// refuses any other; valid encoders never write them.
#include "slideshow/gif_check.h"

#include <cstddef>
#include <cstring>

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
  std::size_t pos() const { return pos_; }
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

// The loader takes code sizes up to 12, but from 12 on its codes have 13 bits.
constexpr unsigned kMaxCodeSize = 11;
constexpr int kTableSize = 4096;  // the loader's LZW table: codes of at most 12 bits

// The loader's LZW reader over the sub-blocks of one image (whole up to the
// empty one: the walk has seen them).
class LoaderLzw {
 public:
  LoaderLzw(std::string_view subBlocks, unsigned codeSize)
      : data_(subBlocks), setCodeSize_(static_cast<int>(codeSize)) {}

  // Whether the loader reads the codes for `pixels` pixels (or up to the end of
  // its data) with every table entry leading to a lower one and no code made
  // of bytes left over from an earlier sub-block.
  bool safe(std::uint64_t pixels) {
    const int clear = 1 << setCodeSize_, end = clear + 1;
    int size = setCodeSize_ + 1, maxCodeSize = 2 * clear, maxCode = clear + 2;
    // depth[c]: how many values code c puts on the loader's stack.
    for (int i = 0; i < clear; ++i) depth_[i] = 1;
    int c;
    do {
      c = code(size);
    } while (c == clear);
    if (c == kEnd) return true;
    if (c == kStale || c >= clear) return false;
    int old = c;
    for (std::uint64_t out = 1; out < pixels;) {
      c = code(size);
      if (c == kEnd || c == end) return true;
      if (c == kStale) return false;
      if (c == clear) {
        size = setCodeSize_ + 1;
        maxCodeSize = 2 * clear;
        maxCode = clear + 2;
        c = code(size);
        if (c == kEnd) return true;
        if (c == kStale || c >= clear) return false;
        old = c;
        ++out;
        continue;
      }
      if (c > maxCode) return false;
      const unsigned entry = 1u + depth_[old];
      out += c == maxCode ? entry : depth_[c];
      if (maxCode < kTableSize) {
        depth_[maxCode++] = static_cast<std::uint16_t>(entry);
        if (maxCode >= maxCodeSize && maxCodeSize < kTableSize) {
          maxCodeSize *= 2;
          ++size;
        }
      }
      old = c;
    }
    return true;
  }

 private:
  static constexpr int kEnd = -1;    // no more data: the loader stops
  static constexpr int kStale = -2;  // a code partly from bytes of an earlier sub-block

  // GetCode: refills when the code would reach the last bit, keeping the last
  // two bytes, and reads the code's bits from the least significant on.
  int code(int size) {
    if (curbit_ + size >= lastbit_) {
      if (done_) return kEnd;
      buf_[0] = buf_[lastByte_ - 2];
      buf_[1] = buf_[lastByte_ - 1];
      const int count = static_cast<unsigned char>(data_[pos_++]);
      std::memcpy(buf_ + 2, data_.data() + pos_, static_cast<std::size_t>(count));
      pos_ += static_cast<std::size_t>(count);
      done_ = count == 0;
      lastByte_ = 2 + count;
      curbit_ = curbit_ - lastbit_ + 16;
      lastbit_ = lastByte_ * 8;
    }
    // The loader would read on into what its buffer held before: after the
    // last sub-block that is one code it can do no harm with, else refuse.
    if (curbit_ + size > lastbit_) return done_ ? kEnd : kStale;
    int ret = 0;
    for (int i = 0; i < size; ++i, ++curbit_)
      ret |= ((buf_[curbit_ / 8] >> (curbit_ % 8)) & 1) << i;
    return ret;
  }

  std::string_view data_;
  std::size_t pos_ = 0;
  const int setCodeSize_;
  unsigned char buf_[2 + 255] = {};
  int curbit_ = 0, lastbit_ = 0, lastByte_ = 2;
  bool done_ = false;
  std::uint16_t depth_[kTableSize] = {};
};

// The rows the loader fills before it stops: all of them, except that an
// interlaced picture of at most 4 rows stops after its first pass.
std::uint64_t rowsDecoded(std::uint32_t h, bool interlaced) {
  if (!interlaced) return h;
  std::uint64_t rows = 0;
  std::uint32_t y = 0;
  for (int pass = 0;;) {
    ++rows;
    y += pass < 2 ? 8 : pass == 2 ? 4 : 2;
    if (y >= h) {
      static constexpr std::uint32_t kStart[] = {0, 4, 2, 1};
      if (++pass == 4) break;
      y = kStart[pass];
    }
    if (y >= h) break;
  }
  return rows;
}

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
      if (((packed & 0x80) && !b.skip(colourTable(packed))) || !b.byte(codeSize)) break;
      const std::size_t data = b.pos();
      if (!b.subBlocks()) break;
      if (first)
        decodable =
            codeSize <= kMaxCodeSize && LoaderLzw(mem.substr(data, b.pos() - data), codeSize)
                                            .safe(rowsDecoded(h, packed & 0x40) * w);
      first = false;
    }
    // Any other byte stands between blocks, and the loader passes over it.
  }
  return {decodable, {}};
}

}  // namespace orvane
