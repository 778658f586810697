#include "http/http_error.h"

#include "base/text.h"
#include "base/utf8.h"

namespace orvane {

namespace {

// A sequence cut by the quoting limit is no longer valid and so gets escaped
// too: no partial character reaches the console.
std::string escaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  forEachCodePoint(s, [&](const CodePoint& c) {
    if (c.cp == '\\') {
      out += "\\\\";
    } else if (c.valid && !isControlOrBidi(c.cp)) {
      out.append(c.bytes);
    } else {
      appendHex(out, c.bytes, "\\x", false);
    }
  });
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
