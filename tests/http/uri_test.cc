#include "http/uri.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvane {

namespace {

TEST(UriTest, EncodesAllButTheUriCharacterSet) {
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
  const char* cases[] = {
      "\x80",              // continuation byte alone
      "a\xc3",             // cut short
      "\xc0\x80",          // overlong
      "\xed\xa0\x80",      // surrogate
      "\xf4\x90\x80\x80",  // above U+10FFFF
      "\xc3\x28",          // bad continuation
      "\xff",
  };
  for (const char* in : cases) {
    try {
      encodeUri(in);
      ADD_FAILURE() << "accepted " << in;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "4invalid UTF-8 sequence");
    }
  }
}

}  // namespace

}  // namespace orvane
