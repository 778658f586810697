/*
 * Turns UTF-8 bytes into code points and answers questions about them. decodeUtf8 does the strict
 * decoding of one character; the length and validity checks reach it through forEachCodePoint,
 * which steps over a bad byte singly.
 */
#include "base/utf8.h"

namespace orvane {

bool decodeUtf8(std::string_view text, std::size_t& i, char32_t& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) {
    cp = b;
    ++i;
    return true;
  }
  std::size_t len;
  char32_t c;
  // The smallest value that needs this length; E0 80 80 decodes to 0, below 0x800, and is refused
  // as overlong.
  char32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, c = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, c = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, c = b & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // Checked before the loop, which would otherwise read past the end of a truncated sequence.
  if (text.size() - i < len) return false;
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char n = byte(i + k);
    if ((n & 0xC0) != 0x80) return false;
    // Six bits per continuation byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
    c = (c << 6) | (n & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  cp = c;
  i += len;
  return true;
}

std::size_t utf8Prefix(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text.size();
  std::size_t end = 0;
  forEachCodePoint(text, [&](const CodePoint& c) {
    // end never exceeds max, so the subtraction cannot wrap.
    if (c.bytes.size() > max - end) return false;
    end += c.bytes.size();
    return true;
  });
  return end;
}

bool isValidUtf8(std::string_view text) {
  return forEachCodePoint(text, [](const CodePoint& c) { return c.valid; });
}

bool isControlOrBidi(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0x61c || cp == 0x200e || cp == 0x200f ||
         (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace orvane
