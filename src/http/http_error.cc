#include "http/http_error.h"

#include "base/utf8.h"

namespace orvane {

namespace {

std::string escaped(std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size());
  auto hex = [&](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      // A sequence cut by the quoting limit is no longer valid and so gets
      // escaped too: no partial character reaches the console.
      std::size_t start = i;
      char32_t cp;
      if (!decodeUtf8(s, i, cp)) {
        hex(c);
        ++i;
      } else if (isControlOrBidi(cp)) {
        for (; start < i; ++start) hex(static_cast<unsigned char>(s[start]));
      } else {
        out.append(s.substr(start, i - start));
      }
      continue;
    }
    if (c == '\\')
      out += "\\\\";
    else if (c < 0x20 || c == 0x7f)
      hex(c);
    else
      out += static_cast<char>(c);
    ++i;
  }
  return out;
}

std::string cutMark(std::string_view s) {
  return s.size() > kQuotedBytes ? " (" + std::to_string(s.size()) + " bytes)" : "";
}

std::string shown(std::string_view s) {
  return escaped(s.substr(0, kQuotedBytes)) + (s.size() > kQuotedBytes ? "..." : "");
}

}  // namespace

std::string quoteServerText(std::string_view s) { return "'" + shown(s) + "'" + cutMark(s); }

std::string serverText(std::string_view s) { return shown(s) + cutMark(s); }

}  // namespace orvane
