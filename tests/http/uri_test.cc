/*
 * Checks that encodeUri passes the URI character set through, turns other bytes into %XX with
 * upper-case hex digits, and throws on malformed UTF-8.
 */
#include "http/uri.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/invalid_utf8.h"

namespace orvane {

namespace {

TEST(UriTest, EncodesAllButTheUriCharacterSet) {
  // Existing escapes are not recognised: % itself becomes %25, so %20 as input would give %2520.
  const std::pair<std::string, std::string> cases[] = {
      {"AZaz09", "AZaz09"},
      {";/?:@&=+$,-_.!~*'()#", ";/?:@&=+$,-_.!~*'()#"},
      {" %\"<>", "%20%25%22%3C%3E"},
      {"\xc3\xa9", "%C3%A9"},                // U+00E9
      {"\xf0\x9f\x98\x80", "%F0%9F%98%80"},  // U+1F600
      {std::string("\0\x7f", 2), "%00%7F"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(encodeUri(in), out) << in;
}

TEST(UriTest, RejectsInvalidUtf8) {
  for (const char* in : kInvalidUtf8)
    EXPECT_EQ(errorOf([&] { encodeUri(in); }), "4invalid UTF-8 sequence") << in;
}

}  // namespace

}  // namespace orvane
