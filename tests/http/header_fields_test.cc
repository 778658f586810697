#include "http/header_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {

namespace {

std::string all(const HeaderFields& f) {
  std::string s;
  for (const auto& [k, v] : f) s.append(k).append("=").append(v).append(";");
  return s;
}

// Names and values stay right while the text they live in grows and moves:
// a value replaced after a thousand more bytes, lookups in either letter case.
TEST(HeaderFieldsTest, LookupsAndReplacementsAcrossGrowth) {
  HeaderFields f;
  EXPECT_FALSE(f.find("Date"));
  f.set("Date", "Thu");
  f.set("date", "lower");
  for (int i = 0; i < 100; ++i) f.set("X-" + std::to_string(i), std::string(10, 'v'));
  f.set("Date", "Fri");
  EXPECT_EQ(f.size(), 102u);
  EXPECT_EQ(*f.find("Date"), "Fri");
  EXPECT_EQ(*f.find("date"), "lower");
  EXPECT_FALSE(f.find("DATE"));
  EXPECT_EQ(*f.findNoCase("DATE"), "Fri");  // the first in any letter case
  EXPECT_EQ(*f.findNoCase("x-99"), std::string(10, 'v'));
  EXPECT_FALSE(f.findNoCase("X-100"));
  EXPECT_EQ(all(f).substr(0, 23), "Date=Fri;date=lower;X-0");
  f.clear();
  EXPECT_TRUE(f.empty());
  EXPECT_EQ(all(f), "");
}

}  // namespace

}  // namespace orvane
