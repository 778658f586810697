#include "base/utf8.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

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

TEST(ForEachCodePoint, StepsOverCharactersAndLoneBytes) {
  const std::string smile = "\xf0\x9f\x98\x80";
  const std::string text = "a\xc3\xa9\xff\xe3\x81" + smile;
  struct Step {
    std::string bytes;
    char32_t cp;
    bool valid;
  };
  const Step want[] = {
      {"a", U'a', true},     {"\xc3\xa9", 0xe9, true},
      {"\xff", 0xff, false}, {"\xe3", 0xe3, false},  // a sequence cut short: each byte alone
      {"\x81", 0x81, false}, {smile, 0x1f600, true},
  };
  std::vector<Step> got;
  EXPECT_TRUE(forEachCodePoint(
      text, [&](const CodePoint& c) { got.push_back({std::string(c.bytes), c.cp, c.valid}); }));
  ASSERT_EQ(got.size(), std::size(want));
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got[k].bytes, want[k].bytes);
    EXPECT_EQ(got[k].cp, want[k].cp);
    EXPECT_EQ(got[k].valid, want[k].valid);
  }
  int calls = 0;
  EXPECT_FALSE(forEachCodePoint(text, [&](const CodePoint& c) {
    ++calls;
    return c.valid;
  }));
  EXPECT_EQ(calls, 3);  // stops at the first false
}

TEST(IsValidUtf8, AcceptsStrictUtf8Only) {
  const struct {
    std::string text;
    bool want;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80", true},
      {"\x80", false},              // continuation byte alone
      {"a\xc3", false},             // cut short
      {"\xc0\x80", false},          // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isValidUtf8(c.text), c.want);
  }
}

}  // namespace

}  // namespace orvane
