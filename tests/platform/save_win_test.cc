// save() on a Windows file system: UTF-8 titles reach the wide-character file
// calls as the same characters, and the names Windows refuses or treats
// specially never reach it. Each test works in a fresh folder under the
// temporary directory and reads the files back with _wfopen.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/save.h"

namespace orvane {

namespace {

std::wstring widen(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()),
                              nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), &w[0],
                      n);
  return w;
}

// The bytes of `path`, read back in binary mode; "<missing>" when it does not open.
std::string readBack(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return "<missing>";
  std::string bytes;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

// The names in folder `dir`, "." and ".." left out.
std::vector<std::wstring> listFolder(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring n = fd.cFileName;
    if (n != L"." && n != L"..") names.push_back(n);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

// A new empty working directory with or without "save\"; the old working
// directory comes back and everything in the folder goes at the end.
class SaveWinTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, tmp), 0u);
    wchar_t old[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, old), 0u);
    oldDir_ = old;
    dir_ = std::wstring(tmp) + L"orvane-save-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
    ASSERT_TRUE(CreateDirectoryW(L"save", nullptr));
  }

  void TearDown() override {
    SetCurrentDirectoryW(oldDir_.c_str());
    for (const auto& n : listFolder(dir_ + L"\\save"))
      DeleteFileW((dir_ + L"\\save\\" + n).c_str());
    RemoveDirectoryW((dir_ + L"\\save").c_str());
    RemoveDirectoryW(dir_.c_str());
  }

  std::wstring dir_, oldDir_;
};

// Binary bytes that text mode would change: NUL, CR LF, Ctrl-Z.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\r\n\x1a\x00;", 17);

}  // namespace

TEST_F(SaveWinTest, JapaneseTitleGivesAFileOfThatNameWithTheBytesUnchanged) {
  const std::string title =
      "\xe5\xa4\x8f\xe3\x81\xae\xe7\xa9\xba\xe3\x81\xa8\xe5\x85\xa5\xe9\x81\x93"
      "\xe9\x9b\xb2";  // 夏の空と入道雲 in UTF-8
  save(title, kGif);
  EXPECT_EQ(readBack(L"save\\夏の空と入道雲.gif"), kGif);
  EXPECT_EQ(listFolder(L"save"), std::vector<std::wstring>{L"夏の空と入道雲.gif"});
}

TEST_F(SaveWinTest, SavingAgainReplacesTheFile) {
  save("twice", "first version");
  save("twice", kGif);
  EXPECT_EQ(readBack(L"save\\twice.gif"), kGif);
  EXPECT_EQ(listFolder(L"save").size(), 1u);
}

// Titles that Windows would refuse, cut short or take for a device land in
// save\ under the safe name, tagged with their own bytes' hash, and only there.
TEST_F(SaveWinTest, UnsafeTitlesLandInTheSaveFolderUnderTheirSafeNames) {
  struct Case {
    std::string title;
    std::wstring file;
  };
  const Case cases[] = {
      {"a<b>c:d\"e|f?g*h", L"a_b_c_d_e_f_g_h_45f0d984.gif"},
      {"..\\..\\up", L"_._.._up_dbf7aac0.gif"},
      {"dir/sub", L"dir_sub_2bbfb5a1.gif"},
      {"ends with dots...", L"ends with dots____e61d33e7.gif"},
      {"ends with spaces  ", L"ends with spaces___167e2618.gif"},
      {"CON", L"_CON_3367e86b.gif"},
      {"nul", L"_nul_0d725c20.gif"},
      {"Aux.note", L"_Aux.note_7a77144d.gif"},
      {"COM1", L"_COM1_4e9510dd.gif"},
      {"lpt9", L"_lpt9_eb2e9ac2.gif"},
      {"PRN ", L"PRN__58fb4fb1.gif"},  // the trailing space goes first, then it is no device
      {"\xef\xbc\x9f\xe8\xb3\xaa\xe5\x95\x8f", L"？質問.gif"},  // a full-width ? is allowed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_NO_THROW(save(c.title, kGif));
    EXPECT_EQ(readBack(L"save\\" + c.file), kGif);
    EXPECT_EQ(listFolder(L"save"), std::vector<std::wstring>{c.file});
    DeleteFileW((L"save\\" + c.file).c_str());
  }
  EXPECT_EQ(listFolder(L"."), std::vector<std::wstring>{L"save"});
}

// Titles made alike keep files of their own; a title that needed no change
// keeps its name, and saving each again replaces its own file.
TEST_F(SaveWinTest, TitlesMadeAlikeKeepFilesOfTheirOwn) {
  const std::string titles[] = {std::string("a\0b", 3), "a/b", "a\\b", "a_b", "a:b"};
  for (const std::string& t : titles) save(t, "first " + t);
  for (const std::string& t : titles) save(t, "second " + t);
  const std::wstring files[] = {L"a_b_10f3abd2.gif", L"a_b_3a8e75c1.gif", L"a_b_299c2fb6.gif",
                                L"a_b.gif", L"a_b_08bd8540.gif"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(readBack(L"save\\" + files[i]), "second " + titles[i]);
  EXPECT_EQ(listFolder(L"save").size(), 5u);
}

// The folder folds case: "CASE TEST" finds the file of "Case Test", so it
// takes its tagged name rather than replacing that picture; each title saved
// again replaces its own file.
TEST_F(SaveWinTest, TitlesInOtherLetterCaseKeepFilesOfTheirOwn) {
  save("Case Test", "first");
  save("CASE TEST", "second");
  save("Case Test", "third");
  save("CASE TEST", "fourth");
  std::vector<std::wstring> names = listFolder(L"save");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"CASE TEST_9ec4a817.gif", L"Case Test.gif"}));
  EXPECT_EQ(readBack(L"save\\Case Test.gif"), "third");
  EXPECT_EQ(readBack(L"save\\CASE TEST_9ec4a817.gif"), "fourth");
}

// A folder and a title whose whole path passes MAX_PATH (260): the save
// still lands, through an extended-length path.
TEST_F(SaveWinTest, APathPastMaxPathIsSaved) {
  const std::wstring deep = dir_ + L"\\" + std::wstring(130, L'd');
  const std::wstring deeper = deep + L"\\" + std::wstring(130, L'e');
  const std::string title(200, 't');
  const std::wstring file = L"\\\\?\\" + deeper + L"\\" + widen(title) + L".gif";
  ASSERT_GT(file.size(), MAX_PATH + 200u);
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deeper).c_str(), nullptr));
  std::string dir(deeper.begin(), deeper.end());  // ASCII alone
  EXPECT_NO_THROW(saveIn(dir, title, kGif));
  EXPECT_EQ(readBack(file), kGif);
  DeleteFileW(file.c_str());
  RemoveDirectoryW((L"\\\\?\\" + deeper).c_str());
  RemoveDirectoryW((L"\\\\?\\" + deep).c_str());
}

TEST_F(SaveWinTest, MissingSaveFolderNamesThePathAndTheSystemsDescription) {
  ASSERT_TRUE(RemoveDirectoryW(L"save"));
  wchar_t* text = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, ERROR_PATH_NOT_FOUND, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  std::wstring why = text;
  LocalFree(text);
  while (!why.empty() && (why.back() == L'\n' || why.back() == L'\r' || why.back() == L'.'))
    why.pop_back();
  try {
    save("no folder", kGif);
    FAIL() << "save() returned";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(widen(e.what()), L"save/no folder.gif: " + why);
  }
  EXPECT_EQ(listFolder(L"."), std::vector<std::wstring>{});
}

}  // namespace orvane
