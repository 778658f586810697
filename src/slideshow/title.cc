// One pass over the alt value: bytes up to the next '&' are copied, and at
// each '&' the reference it starts is read whole or not at all, so that what
// a reference decodes to is never read again ("&amp;lt;" gives "&lt;").
#include "slideshow/title.h"

#include <cstdint>

namespace orvane {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int digitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The numeric reference at `ref` ("&#...;"): its length and code point, or 0
// when it is not one. The value stops growing past the last code point, so
// any number of digits costs no overflow.
std::size_t numeric(std::string_view ref, std::uint32_t& c) {
  std::size_t i = 2;
  const bool hex = i < ref.size() && (ref[i] == 'x' || ref[i] == 'X');
  if (hex) ++i;
  const std::size_t first = i;
  std::uint32_t v = 0;
  for (int d; i < ref.size() && (d = digitValue(ref[i], hex)) >= 0; ++i)
    if (v <= kMaxCodePoint) v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
  if (i == first || i == ref.size() || ref[i] != ';') return 0;
  c = v == 0 || (v >= 0xD800 && v <= 0xDFFF) || v > kMaxCodePoint ? kReplacement : v;
  return i + 1;
}

}  // namespace

std::string decodeTitle(std::string_view alt) {
  static constexpr struct {
    std::string_view ref;
    char c;
  } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(alt.size());
  for (std::size_t at = 0; at < alt.size();) {
    const std::size_t amp = alt.find('&', at);
    out.append(alt.substr(at, amp - at));
    if (amp == std::string_view::npos) break;
    const std::string_view rest = alt.substr(amp);
    std::size_t used = 0;
    if (rest.size() > 2 && rest[1] == '#') {
      std::uint32_t c = 0;
      if ((used = numeric(rest, c)) != 0) appendUtf8(out, c);
    } else {
      for (const auto& n : kNamed)
        if (rest.substr(0, n.ref.size()) == n.ref) {
          out += n.c;
          used = n.ref.size();
          break;
        }
    }
    if (used == 0) {
      out += '&';
      used = 1;
    }
    at = amp + used;
  }
  return out;
}

}  // namespace orvane
