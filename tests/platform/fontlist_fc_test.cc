/*
 * Runs the font enumeration on a temporary folder of symbolic links to installed fonts, with
 * fontconfig redirected there through FONTCONFIG_FILE. SetUp creates the folder and remembers the
 * variable, and TearDown puts the environment back. In between, a test links the fonts it wants,
 * calls configure to write the config and set the variable, and only then enumerates, mostly
 * through list(), which opens, drains and closes one enumeration. The last test uses no fixture
 * and so runs under whatever configuration the environment has.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/fontlist.h"
#include "support/temp_dir.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

const char kGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char kMincho[] = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char kSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// A font folder of the test's own, and fontconfig pointed at it alone.
class FontFolder : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {kGothic, kMincho, kSans, kMono, kSerif})
      if (!fs::exists(f)) GTEST_SKIP() << f << " is not installed (scripts/deps)";
    dir_ = std::make_unique<TempDir>("fontlist");
    root_ = dir_->path();
    fonts_ = root_ / "fonts";
    fs::create_directories(fonts_ / "sub");
    // The text is copied because a later setenv may invalidate getenv's pointer. hadConfig_ tells
    // an unset variable from one set to an empty string.
    const char* old = getenv("FONTCONFIG_FILE");
    if (old) oldConfig_ = old;
    hadConfig_ = old != nullptr;
  }
  void TearDown() override {
    if (hadConfig_)
      setenv("FONTCONFIG_FILE", oldConfig_.c_str(), 1);
    else
      unsetenv("FONTCONFIG_FILE");
  }

  void link(const char* target, const std::string& name) {
    // Links rather than copies, so that two names can lead to the same font file. A name may begin
    // with sub/, which SetUp has created.
    fs::create_symlink(target, fonts_ / name);
  }

  // Writes the config; `withDir` false names no font folder at all.
  void configure(bool withDir) {
    fs::path conf = root_ / "fonts.conf";
    std::ofstream out(conf);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    if (withDir) out << "  <dir>" << fonts_.string() << "</dir>\n";
    out << "  <cachedir>" << (root_ / "cache").string() << "</cachedir>\n</fontconfig>\n";
    // Closing flushes the config to disk before fontconfig is pointed at it.
    out.close();
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  }

  std::vector<std::string> list() {
    std::vector<std::string> got;
    fontlist* fl = fontlist_open();
    while (const char* p = fontlist_next_file(fl)) got.emplace_back(p);
    EXPECT_EQ(fontlist_next_file(fl), nullptr);  // stays at the end
    fontlist_close(fl);
    return got;
  }

  std::string path(const std::string& name) { return (fonts_ / name).string(); }

  std::unique_ptr<TempDir> dir_;  // made once the fonts are known to be there
  fs::path root_, fonts_;
  std::string oldConfig_;
  bool hadConfig_ = false;
};

TEST_F(FontFolder, TrueTypeFilesOnceEachJapaneseFirst) {
  link(kSans, "DejaVuSans.ttf");
  link(kGothic, "ipag.ttf");
  link(kMono, "MONO.TTF");        // capitals match too
  link(kSerif, "sub/serif.ttf");  // and files in sub-folders
  link(kMincho, "ipam.ttf");
  link(kGothic, "japanese-gothic.ttf");  // an alias of ipag.ttf: listed once
  // It leads to the same file as DejaVuSans.ttf, so if duplicates were dropped before names are
  // filtered, this font could vanish from the listing.
  link(kSans, "sans.otf");               // a font, but no "*.tt*" name
  configure(true);

  std::vector<std::string> got = list();
  // Seven links give five files: sans.otf fails the name pattern and ipag.ttf is linked twice. The
  // assertion also keeps begin() + 2 below within range.
  ASSERT_EQ(got.size(), 5u) << testing::PrintToString(got);
  // Sets, because only the grouping is fixed: the two Japanese fonts come first, in either order,
  // and either name of the gothic font will do.
  std::set<std::string> japanese(got.begin(), got.begin() + 2);
  std::set<std::string> rest(got.begin() + 2, got.end());
  bool viaAlias = japanese.count(path("japanese-gothic.ttf")) == 1;
  EXPECT_EQ(japanese, (std::set<std::string>{path(viaAlias ? "japanese-gothic.ttf" : "ipag.ttf"),
                                             path("ipam.ttf")}));
  EXPECT_EQ(rest, (std::set<std::string>{path("DejaVuSans.ttf"), path("MONO.TTF"),
                                         path("sub/serif.ttf")}));

  char dir[260];
  ASSERT_EQ(get_fontpath(dir), 1);
  EXPECT_EQ(std::string(dir), fonts_.string() + "/");
}

TEST_F(FontFolder, NoFolderNoFiles) {
  configure(false);
  EXPECT_TRUE(list().empty());
  char dir[260];
  EXPECT_EQ(get_fontpath(dir), 0);
}

// Enumerations that overlap each deliver the whole listing, whichever closes
// first, and a new one after them still does.
TEST_F(FontFolder, OverlappingEnumerationsEachListEveryFile) {
  link(kSans, "DejaVuSans.ttf");
  link(kGothic, "ipag.ttf");
  link(kMincho, "ipam.ttf");
  configure(true);
  const std::vector<std::string> want = list();
  ASSERT_EQ(want.size(), 3u);

  // All three handles are open at once before a closes after a single file; b is then partly read
  // and c unread, and both must still deliver the full list in the same order.
  fontlist* a = fontlist_open();
  fontlist* b = fontlist_open();
  std::vector<std::string> gotA, gotB;
  gotA.emplace_back(fontlist_next_file(a));
  gotB.emplace_back(fontlist_next_file(b));
  fontlist* c = fontlist_open();  // started after the first close below
  fontlist_close(a);
  while (const char* p = fontlist_next_file(b)) gotB.emplace_back(p);
  std::vector<std::string> gotC;
  while (const char* p = fontlist_next_file(c)) gotC.emplace_back(p);
  fontlist_close(b);
  fontlist_close(c);
  EXPECT_EQ(gotA, std::vector<std::string>{want[0]});
  EXPECT_EQ(gotB, want);
  EXPECT_EQ(gotC, want);
  EXPECT_EQ(list(), want);
}

TEST(FontList, ClosingBeforeTheFirstFileAndNullHandles) {
  // Closed without reading a single file, so closing must not depend on the listing having been
  // started or drained.
  fontlist_close(fontlist_open());
  fontlist_close(nullptr);
  EXPECT_EQ(fontlist_next_file(nullptr), nullptr);
}

}  // namespace

}  // namespace orvane
