#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {

namespace {

TEST(Utf8Prefix, EndsBetweenTwoCharacters) {
  const std::string a = "\xe3\x81\x82";          // あ, 3 bytes
  const std::string smile = "\xf0\x9f\x98\x80";  // U+1F600, 4 bytes
  const struct {
    std::string text;
    size_t max, want;
  } cases[] = {
      {"", 4, 0},
      {"abc", 3, 3},
      {"abcd", 3, 3},
      {"ab" + a, 5, 5},
      {"ab" + a, 4, 2},
      {"ab" + a, 3, 2},
      {smile + smile, 7, 4},
      {smile, 3, 0},
      {"a\xff\xfe" + a, 3, 3},  // a byte that starts no sequence is a character of its own
      {"a\xe3\x81"
       "b",
       3, 3},  // so is each byte of a sequence cut short
      {"\xc0\xaf"
       "bc",
       1, 1},  // an overlong form is no sequence
      {"abc", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.max));
    EXPECT_EQ(utf8Prefix(c.text, c.max), c.want);
  }
}

}  // namespace

}  // namespace orvane
