#include "http/uri.h"

#include <cstring>
#include <stdexcept>

#include "base/utf8.h"

namespace orvane {

namespace {

[[noreturn]] void invalidUtf8() { throw std::runtime_error("4invalid UTF-8 sequence"); }

// Moves i past the character that starts at text[i], or throws.
char32_t decodeOrThrow(std::string_view text, std::size_t& i) {
  char32_t cp;
  if (!decodeUtf8(text, i, cp)) invalidUtf8();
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
      decodeOrThrow(text, i);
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

}  // namespace orvane
