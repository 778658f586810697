// The Windows font listing and the font choice over it, on a real Windows font
// folder: each test puts font files of its own (most of them empty) into the folder that
// get_fontpath names and removes them again. That folder belongs to the system,
// so these tests run only under wine, in a prefix whose folder starts without
// TrueType files (scripts/test-windows makes one); elsewhere they are skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/font_files.h"
#include "platform/fontlist.h"
#include "support/console_lines.h"
#include "viewer/font.h"

namespace orvane {

namespace {

bool underWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string windowsDirectory() {
  char buf[MAX_PATH];
  UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
  return std::string(buf, n);
}

// Every path one enumeration delivers, in its order.
std::vector<std::string> listAll() {
  std::vector<std::string> paths;
  fontlist* fl = fontlist_open();
  while (const char* p = fontlist_next_file(fl)) paths.push_back(p);
  EXPECT_EQ(fontlist_next_file(fl), nullptr) << "the listing starts again after its end";
  fontlist_close(fl);
  return paths;
}

// What getFontname prints and returns.
struct Choice {
  std::string font, out;
};

Choice choose() {
  ConsoleLines out;
  std::string font = getFontname(out.console());
  return {font, out.take()};
}

class FontListWinTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!underWine()) GTEST_SKIP() << "puts files into the system's font folder: run under wine";
    char buf[MAX_PATH];
    ASSERT_EQ(get_fontpath(buf), 1);
    dir_ = buf;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir_ + "*.tt*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      FindClose(h);
      FAIL() << dir_ << " already holds TrueType files (" << fd.cFileName
             << "): these tests need a prefix whose font folder has none";
    }
  }

  void TearDown() override {
    for (const auto& name : made_) DeleteFileA((dir_ + name).c_str());
  }

  // Creates the files `names` in the font folder, never over an existing one.
  void install(std::initializer_list<const char*> names) {
    for (const char* name : names) installAs(name, "font");
  }

  void installAs(const char* name, const std::string& bytes) {
    std::string path = dir_ + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create " << path;
    DWORD done;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    made_.push_back(name);
  }

  std::string dir_;  // as get_fontpath gives it
  std::vector<std::string> made_;
};

}  // namespace

TEST(GetFontpathTest, IsTheWindowsDirectoryAndFonts) {
  char buf[MAX_PATH] = "left over";
  ASSERT_EQ(get_fontpath(buf), 1);
  EXPECT_EQ(std::string(buf), windowsDirectory() + "\\fonts\\");
  if (underWine()) {
    EXPECT_STREQ(buf, "C:\\windows\\fonts\\");
  }
}

// "*.tt*" picks .ttf and .ttc in either case, and nothing else; each path is
// the folder and the file's name.
TEST_F(FontListWinTest, ListsTheTrueTypeFilesAsFullPaths) {
  install({"msgothic.ttc", "msmincho.ttc", "arial.ttf", "IPAG.TTF", "notes.txt", "font.otf",
           "serif.fon"});
  std::vector<std::string> paths = listAll();
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{dir_ + "IPAG.TTF", dir_ + "arial.ttf",
                                             dir_ + "msgothic.ttc", dir_ + "msmincho.ttc"}));
}

// The choice over the real listing, in the file system's order; the rule
// itself, in each order, is font_test.cc's table.
TEST_F(FontListWinTest, MinchoWinsOverGothic) {
  install({"msgothic.ttc", "arial.ttf", "msmincho.ttc"});
  Choice c = choose();
  EXPECT_EQ(c.font, dir_ + "msmincho.ttc");
  EXPECT_EQ(c.out, "");
}

TEST_F(FontListWinTest, GothicAloneIsTheFallback) {
  install({"arial.ttf", "msgothic.ttc", "times.ttf"});
  Choice c = choose();
  EXPECT_EQ(c.font, dir_ + "msgothic.ttc");
  EXPECT_EQ(c.out, "could not find msmincho\n");
}

// The file system finds MSMINCHO.TTC for "*.tt*", but the Mincho test is
// case-sensitive: the choice falls back to the first file listed.
TEST_F(FontListWinTest, MinchoInCapitalsIsListedButNotChosenAsMincho) {
  install({"MSMINCHO.TTC", "arial.ttf"});
  std::vector<std::string> paths = listAll();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_NE(std::find(paths.begin(), paths.end(), dir_ + "MSMINCHO.TTC"), paths.end());
  Choice c = choose();
  EXPECT_EQ(c.font, paths.front());
  EXPECT_EQ(c.out, "could not find msmincho\n");
}

// An English Windows without the optional Japanese fonts: Yu Gothic (a
// collection) and Arial, neither named msmincho or msgothic. The files that
// cover Japanese come first whatever the folder's order, so the choice is
// Yu Gothic; Debian's fonts stand in for them (through wine's Z: drive).
TEST_F(FontListWinTest, AJapaneseCollectionComesBeforeALatinFont) {
  const std::string ipa = fileBytes("Z:/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
  const std::string latin = fileBytes("Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_FALSE(ipa.empty() || latin.empty()) << "needs fonts-ipafont-gothic and fonts-dejavu-core";
  installAs("arial.ttf", latin);
  installAs("YuGothR.ttc", collectionOf({ipa, latin}));
  installAs("times.ttf", latin);
  installAs("meiryo.ttc", collectionOf({latin, ipa}));  // its first face has no Japanese
  std::vector<std::string> paths = listAll();
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths.front(), dir_ + "YuGothR.ttc");
  Choice c = choose();
  EXPECT_EQ(c.font, dir_ + "YuGothR.ttc");
  EXPECT_EQ(c.out, "could not find msmincho\n");
}

TEST_F(FontListWinTest, NoTrueTypeFileGivesNothing) {
  install({"notes.txt", "font.otf", "serif.fon"});
  EXPECT_EQ(listAll(), std::vector<std::string>{});
  Choice c = choose();
  EXPECT_EQ(c.font, "");
  EXPECT_EQ(c.out, "");
}

TEST_F(FontListWinTest, ClosingIsAllowedAtAnyPoint) {
  install({"a.ttf", "b.ttf"});
  fontlist_close(fontlist_open());  // before any search
  fontlist* fl = fontlist_open();
  ASSERT_NE(fontlist_next_file(fl), nullptr);
  fontlist_close(fl);  // in the middle of one
  EXPECT_EQ(listAll().size(), 2u);
}

}  // namespace orvane
