#include "base/text.h"

#include <stdexcept>

#include "base/utf8.h"

namespace orvane {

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
    char32_t cp;
    if (!decodeUtf8(text, i, cp)) throw std::runtime_error("4invalid UTF-8 sequence");
    if (cp == 0x212A)  // KELVIN SIGN
      out += 'k';
    else
      out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace orvane
