/*
 * Escapes a URI one code point at a time, so a multi-byte character is checked whole before its
 * bytes are written.
 */
#include "http/uri.h"

#include <cstring>
#include <stdexcept>

#include "base/text.h"
#include "base/utf8.h"

namespace orvane {

std::string encodeUri(std::string_view text) {
  static const char kKept[] = ";/?:@&=+$,-_.!~*'()#";
  std::string out;
  out.reserve(text.size());
  forEachCodePoint(text, [&](const CodePoint& c) {
    if (!c.valid) throw std::runtime_error("4invalid UTF-8 sequence");
    const unsigned char b = static_cast<unsigned char>(c.bytes[0]);
    const bool alnum = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
    // strchr also finds the string's terminating NUL, hence the b != 0 test. '%' is not kept:
    // "%20" becomes "%2520".
    if (alnum || (b != 0 && b < 0x80 && std::strchr(kKept, b)))
      out += static_cast<char>(b);
    else
      appendHex(out, c.bytes, "%", true);
  });
  return out;
}

}  // namespace orvane
