/*
 * Tests lower-casing and hex escaping of text, including the bytes that are not plain ASCII.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/invalid_utf8.h"

namespace orvane {

namespace {

TEST(LowerCase, LowerCasesForComparison) {
  EXPECT_EQ(lowerCase("Transfer-ENCODING"), "transfer-encoding");
  EXPECT_EQ(lowerCase("\xc3\x84x"), "\xc3\x84x");  // other letters only matter for being valid
  // The literal is split because the e and d of "ed" are hex digits and would otherwise be read as
  // part of \xaa.
  EXPECT_EQ(lowerCase("chun\xe2\x84\xaa"
                      "ed"),
            "chunked");  // KELVIN SIGN lower-cases to k
}

TEST(LowerCase, RejectsInvalidUtf8) {
  for (const char* in : kInvalidUtf8)
    EXPECT_EQ(errorOf([&] { lowerCase(in); }), "4invalid UTF-8 sequence") << in;
}

TEST(AppendHex, AppendsEachByteAsThePrefixAndTwoDigits) {
  std::string out = "a";
  // The explicit length 3 keeps the zero byte, which must come out as %00.
  appendHex(out, std::string("\x0a\xfe\0", 3), "%", true);
  appendHex(out, "\xfe\x1b", "\\x", false);
  appendHex(out, "", "%", true);
  EXPECT_EQ(out, "a%0A%FE%00\\xfe\\x1b");
}

}  // namespace

}  // namespace orvane
