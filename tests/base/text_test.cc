#include "base/text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvane {

namespace {

TEST(LowerCase, LowerCasesForComparison) {
  EXPECT_EQ(lowerCase("Transfer-ENCODING"), "transfer-encoding");
  EXPECT_EQ(lowerCase("\xc3\x84x"), "\xc3\x84x");  // other letters only matter for being valid
  EXPECT_EQ(lowerCase("chun\xe2\x84\xaa"
                      "ed"),
            "chunked");  // KELVIN SIGN lower-cases to k
}

TEST(LowerCase, RejectsInvalidUtf8) {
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
      lowerCase(in);
      ADD_FAILURE() << "accepted " << in;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "4invalid UTF-8 sequence");
    }
  }
}

TEST(AppendHex, AppendsEachByteAsThePrefixAndTwoDigits) {
  std::string out = "a";
  appendHex(out, std::string("\x0a\xfe\0", 3), "%", true);
  appendHex(out, "\xfe\x1b", "\\x", false);
  appendHex(out, "", "%", true);
  EXPECT_EQ(out, "a%0A%FE%00\\xfe\\x1b");
}

}  // namespace

}  // namespace orvane
