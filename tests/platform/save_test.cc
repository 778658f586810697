// Safe titles, and save() on the real file system in a fresh working
// directory per test. The tests run as root, where file permissions stop
// nothing: failures come from a missing folder, a directory in the way, or
// the SaveFiles seam.
#include "platform/save.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/error_text.h"
#include "support/temp_dir.h"

namespace orvane {

namespace {

struct TitleCase {
  std::string title;
  std::string posix;    // safeTitle(title, NameRules::posix)
  std::string windows;  // safeTitle(title, NameRules::windows)
};

const std::string kJapanese =
    "\xe5\xa4\x8f\xe3\x81\xae\xe7\xa9\xba\xe3\x81\xa8\xe5\x85\xa5\xe9\x81\x93\xe9\x9b\xb2";  // 夏の空と入道雲

std::string times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kA = "\xe3\x81\x82";          // あ: 3 bytes, one UTF-16 unit
const std::string kSmile = "\xf0\x9f\x98\x80";  // U+1F600: 4 bytes, two UTF-16 units

// The tag a changed title ends in: "_" and FNV-1a of the title's bytes.
std::string tag(const std::string& title) {
  uint32_t h = 0x811c9dc5u;
  for (char c : title) h = (h ^ static_cast<unsigned char>(c)) * 0x01000193u;
  char hex[10];
  std::snprintf(hex, sizeof hex, "_%08x", static_cast<unsigned>(h));
  return hex;
}

// A title and its names: changed (on both systems, or on Windows alone) to
// the form given, which its tag follows, or kept as it is.
TitleCase changed(const std::string& title, const std::string& posix, const std::string& windows) {
  return {title, posix + tag(title), windows + tag(title)};
}
TitleCase onWindows(const std::string& title, const std::string& windows) {
  return {title, title, windows + tag(title)};
}
TitleCase kept(const std::string& title) { return {title, title, title}; }

const std::string kNulByte("nul\0byte", 8);
const std::string kCut(1000, 'a');

const std::vector<TitleCase> kTitles = {
    kept("plain title"),
    kept(kJapanese),
    changed("a/b", "a_b", "a_b"),
    changed("a\\b", "a_b", "a_b"),
    kept("a_b"),
    changed("../../etc/passwd", "_._.._etc_passwd", "_._.._etc_passwd"),
    changed("..\\..\\up", "_._.._up", "_._.._up"),
    changed("..", "__", "__"),
    changed(".", "_", "_"),
    changed("", "_", "_"),
    kept("_"),
    changed("...", "_..", "___"),
    // A leading dot would hide the file.
    changed(".hidden", "_hidden", "_hidden"),
    kept("not.hidden"),
    changed(kNulByte, "nul_byte", "nul_byte"),
    changed("tab\tline\nfeed\rbell\a esc\x1b del\x7f", "tab_line_feed_bell_ esc_ del_",
            "tab_line_feed_bell_ esc_ del_"),
    changed("c1 \xc2\x85 \xc2\x9b nbsp \xc2\xa0", "c1 _ _ nbsp \xc2\xa0", "c1 _ _ nbsp \xc2\xa0"),
    // no UTF-8 (a lone 8-bit CSI among them), and marks that reorder the line
    changed("bad \xff \xc3 \x9b \xed\xa0\x80.", "bad _ _ _ ___.", "bad _ _ _ ____"),
    changed("rlo \xe2\x80\xae"
            "fig.exe lrm \xe2\x80\x8e isolate \xe2\x81\xa6",
            "rlo _fig.exe lrm _ isolate _", "rlo _fig.exe lrm _ isolate _"),
    onWindows("a<b>c:d\"e|f?g*h", "a_b_c_d_e_f_g_h"),
    onWindows("ends with dots..", "ends with dots__"),
    onWindows("ends with spaces  ", "ends with spaces__"),
    onWindows("CON", "_CON"),
    kept("_CON"),
    onWindows("con.txt", "_con.txt"),
    onWindows("Aux.note", "_Aux.note"),
    onWindows("NUL  .x", "_NUL  .x"),
    onWindows("prn ", "prn_"),  // the trailing space goes first, then it is no device
    onWindows("COM1", "_COM1"),
    onWindows("lpt9", "_lpt9"),
    onWindows("COM\xc2\xb9", "_COM\xc2\xb9"),
    kept("COM10"),
    kept("CONSOLE"),
    onWindows("conout$", "_conout$"),
    kept("\xef\xbc\x9f\xe8\xb3\xaa\xe5\x95\x8f"),  // a full-width ? is allowed
    // A title that ends like a tag is tagged too; near misses are not.
    changed("photo_1a2b3c4d", "photo_1a2b3c4d", "photo_1a2b3c4d"),
    changed("a_b" + tag("a/b"), "a_b" + tag("a/b"), "a_b" + tag("a/b")),
    kept("photo_1A2B3C4D"),
    kept("photo_1a2b3c4"),
    kept("photo-1a2b3c4d"),
    // Too long for a name: cut so that the title and ".gif" take 255 bytes
    // (POSIX) or 255 UTF-16 units (Windows) at most; a cut title is changed,
    // so it is cut 9 units shorter still, and its tag follows.
    kept(std::string(251, 'a')),
    changed(std::string(252, 'a'), std::string(242, 'a'), std::string(242, 'a')),
    changed(kCut, std::string(242, 'a'), std::string(242, 'a')),
    {std::string(250, 'a') + kA, std::string(242, 'a') + tag(std::string(250, 'a') + kA),
     std::string(250, 'a') + kA},
    {times(100, kA), times(80, kA) + tag(times(100, kA)), times(100, kA)},
    {times(125, kSmile), times(60, kSmile) + tag(times(125, kSmile)), times(125, kSmile)},
    changed(times(126, kSmile), times(60, kSmile), times(121, kSmile)),
    changed(std::string(241, 'a') + "\xff\xfe", std::string(241, 'a') + "_",
            std::string(241, 'a') + "_"),
    changed(std::string(241, 'a') + " " + std::string(20, 'b'), std::string(241, 'a') + " ",
            std::string(241, 'a') + "_"),
    changed(std::string(240, 'a') + "/\x01" + std::string(20, 'c'), std::string(240, 'a') + "__",
            std::string(240, 'a') + "__"),
    changed("CON." + std::string(300, 'a'), "CON." + std::string(238, 'a'),
            "_CON." + std::string(237, 'a')),
};

// One name of one directory entry, not a path, and nothing a file system
// treats specially.
void expectPlainName(const std::string& name) {
  EXPECT_FALSE(name.empty());
  EXPECT_NE(name, ".");
  EXPECT_NE(name, "..");
  EXPECT_EQ(name.find_first_of(std::string("/\\\0", 3)), std::string::npos) << name;
  EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20;
  })) << name;
}

TEST(SafeTitleTest, Table) {
  for (const TitleCase& c : kTitles) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(safeTitle(c.title, NameRules::posix), c.posix);
    EXPECT_EQ(safeTitle(c.title, NameRules::windows), c.windows);
    expectPlainName(c.posix);
    expectPlainName(c.windows);
  }
}

TEST(SafeTitleTest, SavePathAddsFolderAndExtension) {
  EXPECT_EQ(savePath("a_b"), "save/a_b.gif");
  EXPECT_EQ(savePath("a/b"), "save/a_b_3a8e75c1.gif");
  EXPECT_EQ(savePath("..", "pics"), "pics/___a3d4a70d.gif");
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in folder `dir`, sorted, "." and ".." left out.
std::vector<std::string> listFolder(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each test runs in a new empty working directory that holds "save/".
class SaveTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkdir("save", 0755), 0); }

  InTempDir dir_{"save"};
};

// Bytes that text handling would change: NUL, CR LF, Ctrl-Z, high bytes.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\r\n\x1a\xff\x00;", 18);

std::string saveError(std::string_view title, std::string_view gif,
                      SaveFiles& files = systemFiles()) {
  return errorOf([&] { save(title, gif, files); });
}

TEST_F(SaveTest, WritesTheBytesUnchangedWithTheUsualPermissions) {
  mode_t old = umask(022);
  save("hello", kGif);
  umask(old);
  EXPECT_EQ(readFile("save/hello.gif"), kGif);
  EXPECT_EQ(listFolder("save"), std::vector<std::string>{"hello.gif"});
  struct stat st;
  ASSERT_EQ(stat("save/hello.gif", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(SaveTest, EveryTitleLandsDirectlyInTheSaveFolder) {
  for (const TitleCase& c : kTitles) {
    SCOPED_TRACE(c.title);
    ASSERT_NO_THROW(save(c.title, kGif));
    EXPECT_EQ(listFolder("save"), std::vector<std::string>{c.posix + ".gif"});
    EXPECT_EQ(readFile("save/" + c.posix + ".gif"), kGif);
    unlink(("save/" + c.posix + ".gif").c_str());
  }
  EXPECT_EQ(listFolder("."), std::vector<std::string>{"save"});
}

TEST_F(SaveTest, SameTitleTwiceKeepsOneFileWithTheLaterBytes) {
  save("twice", "first version, longer than the second");
  save("twice", kGif);
  EXPECT_EQ(readFile("save/twice.gif"), kGif);
  EXPECT_EQ(listFolder("save"), std::vector<std::string>{"twice.gif"});
}

// Titles that become alike when made safe keep files of their own, and each
// finds its own file again.
TEST_F(SaveTest, TitlesMadeAlikeKeepFilesOfTheirOwn) {
  const std::string titles[] = {std::string("a\0b", 3), "a/b", "a\\b", "a_b"};
  for (const std::string& t : titles) save(t, "first " + t);
  for (const std::string& t : titles) save(t, "second " + t);
  EXPECT_EQ(listFolder("save"), (std::vector<std::string>{"a_b.gif", "a_b_10f3abd2.gif",
                                                          "a_b_299c2fb6.gif", "a_b_3a8e75c1.gif"}));
  EXPECT_EQ(readFile("save/a_b_10f3abd2.gif"), "second " + titles[0]);
  EXPECT_EQ(readFile("save/a_b_3a8e75c1.gif"), "second a/b");
  EXPECT_EQ(readFile("save/a_b_299c2fb6.gif"), "second a\\b");
  EXPECT_EQ(readFile("save/a_b.gif"), "second a_b");
}

TEST_F(SaveTest, MissingSaveFolderIsAnErrorAndIsNotCreated) {
  ASSERT_EQ(rmdir("save"), 0);
  EXPECT_EQ(saveError("no folder", kGif), "save/no folder.gif: No such file or directory");
  EXPECT_EQ(listFolder("."), std::vector<std::string>{});
}

// A real failure after the temporary file was written: a directory stands
// where the file would go, so the rename is refused.
TEST_F(SaveTest, RefusedRenameLeavesNoTemporaryFile) {
  ASSERT_EQ(mkdir("save/taken.gif", 0755), 0);
  EXPECT_EQ(saveError("taken", kGif), "save/taken.gif: Is a directory");
  EXPECT_EQ(listFolder("save"), std::vector<std::string>{"taken.gif"});
}

// The system's files, with the step that follows writing the temporary file
// made to fail.
class FailingReplace : public SaveFiles {
 public:
  std::string writeTemp(const std::string& dir, std::string_view bytes, std::string* tmp) override {
    std::string why = systemFiles().writeTemp(dir, bytes, tmp);
    tmpPath = *tmp;
    tmpBytes = readFile(*tmp);
    return why;
  }
  std::string replace(const std::string&, const std::string&) override {
    return "No space left on device";
  }
  void remove(const std::string& path) override { systemFiles().remove(path); }
  bool heldByAnother(const std::string& dir, const std::string& name) override {
    return systemFiles().heldByAnother(dir, name);
  }

  std::string tmpPath, tmpBytes;
};

TEST_F(SaveTest, FailureAfterTheTemporaryFileLeavesTheEarlierFileIntact) {
  save("keep", "earlier picture");
  FailingReplace files;
  EXPECT_EQ(saveError("keep", kGif, files), "save/keep.gif: No space left on device");
  // The new bytes had been written whole, to a file of their own in save/.
  EXPECT_EQ(files.tmpBytes, kGif);
  EXPECT_EQ(files.tmpPath.rfind("save/", 0), 0u) << files.tmpPath;
  EXPECT_EQ(files.tmpPath.find('/', 5), std::string::npos) << files.tmpPath;
  EXPECT_EQ(readFile("save/keep.gif"), "earlier picture");
  EXPECT_EQ(listFolder("save"), std::vector<std::string>{"keep.gif"});
}

// A folder that folds letter case as NTFS does: a name finds the file of any
// spelling, and a rename over it leaves the file under the new spelling.
class FoldingFolder : public SaveFiles {
 public:
  std::string writeTemp(const std::string& dir, std::string_view bytes, std::string* tmp) override {
    *tmp = dir + "/.tmp" + std::to_string(temps++);
    files[fold(*tmp)] = {*tmp, std::string(bytes)};
    return "";
  }
  std::string replace(const std::string& from, const std::string& to) override {
    std::string bytes = files.at(fold(from)).second;
    files.erase(fold(from));
    files[fold(to)] = {to, bytes};
    return "";
  }
  void remove(const std::string& path) override { files.erase(fold(path)); }
  bool heldByAnother(const std::string& dir, const std::string& name) override {
    auto it = files.find(fold(dir + "/" + name));
    return it != files.end() && it->second.first != dir + "/" + name;
  }

  static std::string fold(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  // By folded path: the path as spelt, the bytes.
  std::map<std::string, std::pair<std::string, std::string>> files;
  int temps = 0;
};

TEST(SaveFoldingTest, TitlesInOtherLetterCaseKeepFilesOfTheirOwn) {
  FoldingFolder folder;
  save("Case Test", "first", folder);
  save("CASE TEST", "second", folder);
  save("Case Test", "third", folder);
  std::map<std::string, std::string> held;
  for (const auto& f : folder.files) held[f.second.first] = f.second.second;
  EXPECT_EQ(held, (std::map<std::string, std::string>{
                      {"save/Case Test.gif", "third"},
                      {"save/CASE TEST" + tag("CASE TEST") + ".gif", "second"}}));
}

// On a folder that does not fold case (Linux's own file systems) both
// spellings are names of their own, and an exact name is the title's own file.
TEST_F(SaveTest, TitlesInOtherLetterCaseAreOwnNamesWhereCaseCounts) {
  save("Case Test", "first");
  EXPECT_FALSE(systemFiles().heldByAnother("save", "Case Test.gif"));
  EXPECT_FALSE(systemFiles().heldByAnother("save", "missing.gif"));
  save("CASE TEST", "second");
  EXPECT_EQ(listFolder("save"), (std::vector<std::string>{"CASE TEST.gif", "Case Test.gif"}));
}

}  // namespace

}  // namespace orvane
