#include "base/text.h"

#include <stdexcept>

#include "base/utf8.h"

namespace orvane {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && sameNoCase(s.substr(0, prefix.size()), prefix);
}

std::string lowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  forEachCodePoint(text, [&](const CodePoint& c) {
    if (!c.valid) throw std::runtime_error("4invalid UTF-8 sequence");
    if (c.cp >= 'A' && c.cp <= 'Z')
      out += static_cast<char>(c.cp - 'A' + 'a');
    else if (c.cp == 0x212A)  // KELVIN SIGN
      out += 'k';
    else
      out.append(c.bytes);
  });
  return out;
}

void appendHex(std::string& out, std::string_view bytes, std::string_view prefix, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    out += prefix;
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
}

}  // namespace orvane
