#include "platform/save.h"

#include <cstdint>
#include <random>
#include <stdexcept>

#include "base/utf8.h"
#include "platform/system_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace orvane {

namespace {

// The separators; the control characters go with isControlOrBidi.
bool isUnsafeEverywhere(unsigned char c) { return c == '/' || c == '\\'; }

bool isUnsafeOnWindows(unsigned char c) {
  return std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether Windows takes a file whose name starts with `name` for a device:
// it looks at the part before the first dot, trailing spaces dropped.
bool isWindowsDevice(std::string_view name) {
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string u;
  for (char c : name) u += upper(c);
  if (u == "CON" || u == "PRN" || u == "AUX" || u == "NUL" || u == "CONIN$" || u == "CONOUT$")
    return true;
  if (u.size() < 4 || (u.compare(0, 3, "COM") != 0 && u.compare(0, 3, "LPT") != 0)) return false;
  std::string_view n = std::string_view(u).substr(3);
  return (n.size() == 1 && n[0] >= '0' && n[0] <= '9') || n == "\xc2\xb9" || n == "\xc2\xb2" ||
         n == "\xc2\xb3";
}

// The longest name of one directory entry: 255 bytes on Linux and the other
// POSIX systems, 255 UTF-16 units on Windows.
constexpr std::size_t kMaxNameUnits = 255;
constexpr std::string_view kExtension = ".gif";

// How many units of a name the character takes: a byte each on POSIX; one
// UTF-16 unit, or two above U+FFFF, on Windows, where a byte that starts no
// valid sequence becomes one U+FFFD.
std::size_t units(const CodePoint& c, NameRules rules) {
  if (rules == NameRules::posix) return c.bytes.size();
  return c.valid && c.cp > 0xffff ? 2 : 1;
}

// The length in bytes of the longest start of `name` that takes at most
// `max` units, ending between two characters.
std::size_t fitting(std::string_view name, std::size_t max, NameRules rules) {
  std::size_t used = 0, end = 0;
  forEachCodePoint(name, [&](const CodePoint& c) {
    used += units(c, rules);
    if (used > max) return false;
    end += c.bytes.size();
    return true;
  });
  return end;
}

// Windows drops trailing dots and spaces from a name: they become "_".
void keepTrailingDotsAndSpaces(std::string& name) {
  for (size_t i = name.size(); i > 0 && (name[i - 1] == '.' || name[i - 1] == ' '); --i)
    name[i - 1] = '_';
}

// `title` with every unsafe character replaced and cut to `room` units (the
// Windows rules applied to the cut name).
std::string cleaned(std::string_view title, NameRules rules, std::size_t room) {
  const bool windows = rules == NameRules::windows;
  std::string out;
  out.reserve(title.size() + 1);
  forEachCodePoint(title, [&](const CodePoint& c) {
    const unsigned char first = static_cast<unsigned char>(c.bytes[0]);
    if (!c.valid || isControlOrBidi(c.cp) || isUnsafeEverywhere(first) ||
        (windows && isUnsafeOnWindows(first)))
      out += '_';  // a byte that is no UTF-8 goes alone
    else
      out.append(c.bytes);
  });
  // What does not fit is cut off between two characters.
  out.resize(fitting(out, room, rules));
  if (out == "..") out = "__";
  // A leading dot hides the file on POSIX systems (and from many a Windows
  // tool): a picture saved is to be seen.
  if (!out.empty() && out[0] == '.') out[0] = '_';
  if (windows) {
    keepTrailingDotsAndSpaces(out);
    if (isWindowsDevice(out)) {
      out.insert(0, "_");
      out.resize(fitting(out, room, rules));
      keepTrailingDotsAndSpaces(out);
    }
  }
  if (out.empty()) return "_";
  return out;
}

// FNV-1a over 32 bits: short, and the same for the same bytes on every
// system and in every version, so a title keeps finding its own file.
std::uint32_t fnv1a(std::string_view s) {
  std::uint32_t h = 0x811c9dc5u;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x01000193u;
  }
  return h;
}

constexpr std::size_t kTagUnits = 9;  // "_" and 8 hex digits, one unit each

std::string tagOf(std::string_view title) {
  static const char kHex[] = "0123456789abcdef";
  std::string tag(kTagUnits, '_');
  std::uint32_t h = fnv1a(title);
  for (std::size_t i = kTagUnits - 1; i > 0; --i, h >>= 4) tag[i] = kHex[h & 15];
  return tag;
}

// Whether `name` ends the way a tag does: "_" and 8 lowercase hex digits.
bool endsLikeATag(std::string_view name) {
  if (name.size() < kTagUnits) return false;
  std::string_view tail = name.substr(name.size() - kTagUnits);
  return tail[0] == '_' && tail.find_first_not_of("0123456789abcdef", 1) == std::string_view::npos;
}

std::string tempName() {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string name = ".orvane-";
  std::uint64_t r = rng();
  for (int i = 0; i < 12; ++i, r /= 36) name += digits[r % 36];
  return name + ".tmp";
}

#ifdef _WIN32

std::wstring widen(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

// `path` (UTF-8, either separator, relative or absolute) as an extended-length
// path, \\?\C:\... or \\?\UNC\server\...: the file calls then take
// paths of up to 32767 units, where plain ones stop at MAX_PATH (260), whatever
// the system's long-path setting. Such a path is taken literally, so it is
// made absolute and given backslashes first.
std::wstring longPath(const std::string& path) {
  std::wstring w = widen(path);
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  if (w.compare(0, 4, L"\\\\?\\") == 0) return w;
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(w.c_str(), n, &full[0], nullptr);
  if (n == 0 || n >= full.size()) return w;
  full.resize(n);
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

class WindowsFiles : public SaveFiles {
 public:
  std::string writeTemp(const std::string& dir, std::string_view bytes, std::string* tmp) override {
    for (int attempt = 0;; ++attempt) {
      std::string path = dir + "/" + tempName();
      // Not shared with any other opener while it is being written.
      HANDLE h = CreateFileW(longPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        if (err == ERROR_FILE_EXISTS && attempt < 100) continue;
        return systemErrorText(static_cast<long>(err));
      }
      DWORD err = 0;
      while (!bytes.empty() && err == 0) {
        DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD done = 0;
        if (!WriteFile(h, bytes.data(), chunk, &done, nullptr))
          err = GetLastError();
        else if (done == 0)
          err = ERROR_WRITE_FAULT;
        bytes.remove_prefix(done);
      }
      if (err == 0 && !FlushFileBuffers(h)) err = GetLastError();
      if (!CloseHandle(h) && err == 0) err = GetLastError();
      if (err != 0) {
        DeleteFileW(longPath(path).c_str());
        return systemErrorText(static_cast<long>(err));
      }
      *tmp = path;
      return std::string();
    }
  }

  std::string replace(const std::string& from, const std::string& to) override {
    if (MoveFileExW(longPath(from).c_str(), longPath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return std::string();
    return systemErrorText(static_cast<long>(GetLastError()));
  }

  void remove(const std::string& path) override { DeleteFileW(longPath(path).c_str()); }

  // The search gives the name as the folder holds it: NTFS and FAT fold case
  // (and match 8.3 short names), so "CASE TEST.gif" finds "Case Test.gif".
  bool heldByAnother(const std::string& dir, const std::string& name) override {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(longPath(dir + "/" + name).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return widen(name) != fd.cFileName;
  }
};

#else

class PosixFiles : public SaveFiles {
 public:
  std::string writeTemp(const std::string& dir, std::string_view bytes, std::string* tmp) override {
    for (int attempt = 0;; ++attempt) {
      std::string path = dir + "/" + tempName();
      // Mode 0666 so that the saved file gets the user's usual permissions
      // (the umask applies), as a file written in place would.
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST && attempt < 100) continue;
        return systemErrorText(errno);
      }
      int err = 0;
      while (!bytes.empty() && err == 0) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
          err = errno;
        else if (n == 0)
          err = EIO;
        else
          bytes.remove_prefix(static_cast<size_t>(n));
      }
      if (err == 0 && ::fsync(fd) != 0) err = errno;
      if (::close(fd) != 0 && err == 0) err = errno;
      if (err != 0) {
        ::unlink(path.c_str());
        return systemErrorText(err);
      }
      *tmp = path;
      return std::string();
    }
  }

  std::string replace(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) == 0) return std::string();
    return systemErrorText(errno);
  }

  void remove(const std::string& path) override { ::unlink(path.c_str()); }

  // A folder on a file system that folds case (a casefolded ext4 folder, a
  // mounted FAT or NTFS volume, macOS's default) opens "CASE TEST.gif" for
  // "Case Test.gif": the name answers, but no entry is spelt that way.
  bool heldByAnother(const std::string& dir, const std::string& name) override {
    struct stat st;
    if (::stat((dir + "/" + name).c_str(), &st) != 0) return false;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool exact = false;
    while (const dirent* e = ::readdir(d))
      if (name == e->d_name) {
        exact = true;
        break;
      }
    ::closedir(d);
    return !exact;
  }
};

#endif

}  // namespace

namespace {

constexpr std::size_t kRoom = kMaxNameUnits - kExtension.size();

std::string taggedTitle(std::string_view title, NameRules rules) {
  return cleaned(title, rules, kRoom - kTagUnits) + tagOf(title);
}

}  // namespace

std::string safeTitle(std::string_view title, NameRules rules) {
  std::string out = cleaned(title, rules, kRoom);
  // A title that needed a change could meet another one (or one written
  // that way) under the same name: it gets the tag of its own bytes, which
  // survives the cut. So does a title that merely ends like a tag, so that no
  // title's name is another's tagged one.
  if (out == title && !endsLikeATag(title)) return out;
  return taggedTitle(title, rules);
}

std::string savePath(std::string_view title, std::string_view dir) {
  return std::string(dir) + "/" + safeTitle(title) + std::string(kExtension);
}

SaveFiles& systemFiles() {
#ifdef _WIN32
  static WindowsFiles files;
#else
  static PosixFiles files;
#endif
  return files;
}

void save(std::string_view title, std::string_view gif, SaveFiles& files) {
  saveIn("save", title, gif, files);
}

void saveIn(const std::string& dir, std::string_view title, std::string_view gif,
            SaveFiles& files) {
  std::string name = safeTitle(title) + std::string(kExtension);
  // The folder answers to this name with a file of another spelling (another
  // title in other letter case, on a file system that folds case): this
  // title takes its tagged name, which only it gives, rather than that file.
  if (files.heldByAnother(dir, name))
    name = taggedTitle(title, kBuildNameRules) + std::string(kExtension);
  const std::string file = dir + "/" + name;
  std::string tmp;
  std::string why = files.writeTemp(dir, gif, &tmp);
  if (why.empty()) {
    why = files.replace(tmp, file);
    if (!why.empty()) files.remove(tmp);
  }
  if (!why.empty()) throw std::runtime_error(file + ": " + why);
}

}  // namespace orvane
