/*
 * These tests run getFontname over short in-memory font listings and check both the path it picks
 * and the text it prints. Each case feeds its paths through a FakeFontList and compares the
 * complete console output, so an unexpected extra line fails as surely as a missing one.
 */
#include "viewer/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_lines.h"

namespace orvane {

namespace {

// Delivers its paths from one buffer that each call overwrites, like the
// platform listing does.
class FakeFontList : public FontList {
 public:
  explicit FakeFontList(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  const char* next() override {
    // The end is reported by null, and again on every later call, because i_ stays at the size.
    if (i_ == paths_.size()) return nullptr;
    // This overwrites what an earlier returned pointer showed, so a caller that keeps the pointer
    // instead of copying the text ends up with a later path.
    buf_ = paths_[i_++];
    return buf_.c_str();
  }

 private:
  std::vector<std::string> paths_;
  size_t i_ = 0;
  std::string buf_;
};

struct Case {
  const char* name;
  std::vector<std::string> listed;
  std::string want;
  bool warns;  // prints "could not find msmincho"
};

// A warning is due when the list has paths but none contains "msmincho"; an empty list stays
// silent.
const Case kCases[] = {
    {"mincho after gothic",
     {"/f/msgothic.ttc", "/f/msmincho.ttc", "/f/arial.ttf"},
     "/f/msmincho.ttc",
     false},
    {"mincho before gothic",
     {"/f/arial.ttf", "/f/msmincho.ttc", "/f/msgothic.ttc"},
     "/f/msmincho.ttc",
     false},
    {"gothic first", {"/f/msgothic.ttc", "/f/arial.ttf", "/f/times.ttf"}, "/f/msgothic.ttc", true},
    {"gothic in between",
     {"/f/arial.ttf", "/f/msgothic.ttc", "/f/times.ttf"},
     "/f/msgothic.ttc",
     true},
    {"gothic last", {"/f/arial.ttf", "/f/times.ttf", "/f/msgothic.ttc"}, "/f/msgothic.ttc", true},
    {"the last gothic wins",
     {"/a/msgothic.ttc", "/b/msgothic.ttc", "/f/arial.ttf"},
     "/b/msgothic.ttc",
     true},
    {"neither: the first file", {"/f/arial.ttf", "/f/times.ttf"}, "/f/arial.ttf", true},
    {"capitals are no match", {"/f/MSMINCHO.TTC", "/f/arial.ttf"}, "/f/MSMINCHO.TTC", true},
    {"both names count as mincho",
     {"/f/arial.ttf", "/msgothic/msmincho.ttc"},
     "/msgothic/msmincho.ttc",
     false},
    {"nothing at all", {}, "", false},
};

TEST(GetFontname, ChoosesMinchoThenGothicThenTheFirstFile) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeFontList fonts(c.listed);
    ConsoleLines out;
    EXPECT_EQ(getFontname(fonts, out.console()), c.want);
    EXPECT_EQ(out.take(), c.warns ? "could not find msmincho\n" : "");
  }
}

}  // namespace

}  // namespace orvane
