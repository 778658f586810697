#include "uri.h"

#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void invalidUtf8() { throw std::runtime_error("4invalid UTF-8 sequence"); }

// Decodes the code point that starts at text[i] (a byte >= 128), strictly:
// no overlong forms, no surrogates, nothing above U+10FFFF. Advances i.
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  std::size_t len;
  char32_t cp;
  char32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    invalidUtf8();
  }
  if (text.size() - i < len) invalidUtf8();
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char c = byte(i + k);
    if ((c & 0xC0) != 0x80) invalidUtf8();
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) invalidUtf8();
  i += len;
  return cp;
}

}  // namespace

std::string encodeUri(std::string_view text) {
  static const char kKept[] = ";/?:@&=+$,-_.!~*'()#";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      std::size_t start = i;
      decodeUtf8(text, i);
      for (std::size_t k = start; k < i; ++k) escape(static_cast<unsigned char>(text[k]));
      continue;
    }
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || (c != 0 && std::strchr(kKept, c)))
      out += static_cast<char>(c);
    else
      escape(c);
    ++i;
  }
  return out;
}

std::string lowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t start = i;
    if (decodeUtf8(text, i) == 0x212A)  // KELVIN SIGN
      out += 'k';
    else
      out.append(text.substr(start, i - start));
  }
  return out;
}
