// An sfnt file (TrueType, OpenType, or a collection of them) starts with a
// table directory: a tag per table with its offset in the file. A collection
// starts with "ttcf" and the offsets of its faces' directories instead. The
// OS/2 table holds the font's own claims of coverage: Unicode range bits
// (bit 49: Hiragana) and, from its version 1 on, code page bits (bit 17:
// JIS/Japan).
#include "platform/fontfile.h"

#include <cstdint>
#include <fstream>

namespace orvane {

namespace {

class Reader {
 public:
  explicit Reader(const std::string& path) : in_(path, std::ios::binary) {}

  // The big-endian number of `n` bytes at `offset`; false past the end.
  bool read(std::uint32_t offset, int n, std::uint32_t* out) {
    unsigned char b[4];
    in_.seekg(offset);
    if (!in_.read(reinterpret_cast<char*>(b), n)) return false;
    *out = 0;
    for (int i = 0; i < n; ++i) *out = (*out << 8) | b[i];
    return true;
  }

 private:
  std::ifstream in_;
};

constexpr std::uint32_t tag(const char (&t)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[3]));
}

// More tables than any real font has: a bound on a damaged directory.
constexpr std::uint32_t kMaxTables = 512;

}  // namespace

bool fontFileCoversJapanese(const std::string& path) {
  Reader r(path);
  std::uint32_t face = 0, first = 0;
  if (!r.read(0, 4, &first)) return false;
  if (first == tag("ttcf") && !r.read(12, 4, &face)) return false;
  std::uint32_t tables = 0;
  if (!r.read(face + 4, 2, &tables) || tables > kMaxTables) return false;
  for (std::uint32_t i = 0; i < tables; ++i) {
    std::uint32_t record = face + 12 + 16 * i, name = 0, os2 = 0, length = 0;
    if (!r.read(record, 4, &name)) return false;
    if (name != tag("OS/2")) continue;
    if (!r.read(record + 8, 4, &os2) || !r.read(record + 12, 4, &length)) return false;
    std::uint32_t version = 0, range2 = 0, pages1 = 0;
    if (length < 58 || !r.read(os2, 2, &version) || !r.read(os2 + 46, 4, &range2)) return false;
    if (range2 & (1u << (49 - 32))) return true;
    return version >= 1 && length >= 82 && r.read(os2 + 78, 4, &pages1) && (pages1 & (1u << 17));
  }
  return false;
}

std::string japaneseFontHint() {
#ifdef _WIN32
  // Windows 10 and 11 install them as an optional feature (an English Windows
  // has only Yu Gothic, or none of them without it).
  return "add Japanese Supplemental Fonts in Settings, Optional features";
#else
  return "install fonts-ipafont-gothic or fonts-noto-cjk";
#endif
}

}  // namespace orvane
