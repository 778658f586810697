// The font listing on Windows: the Windows font folder searched for "*.tt*"
// by the platform's own wildcard rules (.ttf, .ttc). The whole folder is read
// on the first fontlist_next_file; the files whose own tables claim Japanese
// (fontfile.h) come first, then the rest, each part in the order the search
// gives the files: the order fontconfig's listing has on Linux, so that any
// Japanese font (Yu Gothic, Meiryo, MS UI Gothic) comes before Arial. Each
// path is the Windows directory, "\fonts\" and the file's long name.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/fontfile.h"
#include "platform/fontlist.h"

namespace orvane {

struct fontlist {
  bool first = true;
  std::vector<std::string> files;
  size_t next = 0;
};

int get_fontpath(char* buf) {
  static const char fonts[] = "\\fonts\\";
  UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
  // n == 0: failure; n >= MAX_PATH: the buffer was too small and holds nothing.
  if (n == 0 || n + sizeof fonts > MAX_PATH) return 0;
  std::memcpy(buf + n, fonts, sizeof fonts);
  return 1;
}

namespace {

void search(fontlist* fl) {
  static const char pattern[] = "*.tt*";
  char dir[MAX_PATH];
  if (!get_fontpath(dir)) return;
  const size_t dirlen = std::strlen(dir);
  if (dirlen + sizeof pattern > MAX_PATH) return;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((std::string(dir) + pattern).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    // A full path past MAX_PATH is passed over: the font loader takes no more.
    if (dirlen + std::strlen(fd.cFileName) + 1 <= MAX_PATH)
      fl->files.push_back(std::string(dir) + fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  std::stable_partition(fl->files.begin(), fl->files.end(), fontFileCoversJapanese);
}

}  // namespace

fontlist* fontlist_open() { return new (std::nothrow) fontlist; }

const char* fontlist_next_file(fontlist* fl) {
  if (!fl) return nullptr;
  if (fl->first) {
    fl->first = false;
    search(fl);
  }
  if (fl->next == fl->files.size()) return nullptr;
  return fl->files[fl->next++].c_str();
}

void fontlist_close(fontlist* fl) { delete fl; }

}  // namespace orvane
