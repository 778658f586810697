// The font listing on Windows: the Windows font folder searched for "*.tt*"
// by the platform's own wildcard rules (.ttf, .ttc), in the order the search
// gives the files. Each path is the Windows directory, "\fonts\" and the
// file's long name.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/fontlist.h"

namespace orvane {

struct fontlist {
  HANDLE find_handle;       // the search in progress; INVALID_HANDLE_VALUE until started
  int first;                // 1 until the search has been started, then 0
  char path_buf[MAX_PATH];  // the font directory, then the path delivered last
};

int get_fontpath(char* buf) {
  static const char fonts[] = "\\fonts\\";
  UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
  // n == 0: failure; n >= MAX_PATH: the buffer was too small and holds nothing.
  if (n == 0 || n + sizeof fonts > MAX_PATH) return 0;
  std::memcpy(buf + n, fonts, sizeof fonts);
  return 1;
}

fontlist* fontlist_open() {
  fontlist* fl = static_cast<fontlist*>(std::malloc(sizeof(fontlist)));
  if (!fl) return nullptr;
  fl->find_handle = INVALID_HANDLE_VALUE;
  fl->first = 1;
  fl->path_buf[0] = '\0';
  return fl;
}

const char* fontlist_next_file(fontlist* fl) {
  if (!fl) return nullptr;
  static const char pattern[] = "*.tt*";
  WIN32_FIND_DATAA fd;
  for (;;) {
    if (!get_fontpath(fl->path_buf)) return nullptr;
    size_t dirlen = std::strlen(fl->path_buf);
    if (fl->first == 1) {
      if (dirlen + sizeof pattern > MAX_PATH) return nullptr;
      std::memcpy(fl->path_buf + dirlen, pattern, sizeof pattern);
      HANDLE h = FindFirstFileA(fl->path_buf, &fd);
      if (h == INVALID_HANDLE_VALUE) return nullptr;
      fl->find_handle = h;
      fl->path_buf[dirlen] = '\0';
      fl->first = 0;
    } else if (!FindNextFileA(fl->find_handle, &fd)) {
      return nullptr;
    }
    size_t namelen = std::strlen(fd.cFileName);
    // A full path that would not fit the buffer is passed over.
    if (dirlen + namelen + 1 > MAX_PATH) continue;
    std::memcpy(fl->path_buf + dirlen, fd.cFileName, namelen + 1);
    return fl->path_buf;
  }
}

void fontlist_close(fontlist* fl) {
  if (!fl) return;
  if (fl->find_handle != INVALID_HANDLE_VALUE) FindClose(fl->find_handle);
  std::free(fl);
}

}  // namespace orvane
