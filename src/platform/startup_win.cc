#include <windows.h>

#include "platform/startup.h"
// After windows.h, which they need.
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>

namespace orvane {

namespace {

std::wstring widen(std::string_view s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

std::string narrow(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string s(n - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
  return s;
}

// Whether the handle leads somewhere: a console, a file, a pipe, a device.
bool leadsSomewhere(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

bool readByProgram(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  DWORD type = GetFileType(h);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

UINT consoleCodePage = 0;  // the attached console's own, given back at exit

void restoreCodePage() { SetConsoleOutputCP(consoleCodePage); }

}  // namespace

std::vector<std::string> programArguments(int, char**) {
  std::vector<std::string> args;
  int n = 0;
  wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!w) return args;
  for (int i = 1; i < n; ++i) args.push_back(narrow(w[i]));
  LocalFree(w);
  return args;
}

void attachConsole() {
  const bool out = leadsSomewhere(STD_OUTPUT_HANDLE), err = leadsSomewhere(STD_ERROR_HANDLE);
  if (out && err) return;  // redirected by the starting process: kept as they are
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from Explorer
  if (!out && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IOLBF, 4096);
  if (!err && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
  consoleCodePage = GetConsoleOutputCP();
  if (consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) std::atexit(restoreCodePage);
}

std::string defaultSaveDir() {
  wchar_t* pictures = nullptr;
  std::string dir;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &pictures) == S_OK &&
      pictures && *pictures)
    dir = narrow(pictures) + "\\orvane";
  CoTaskMemFree(pictures);  // also on failure, as the call's contract asks
  return dir;
}

std::string manualPath() {
  std::wstring path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  if (n == 0 || n >= path.size()) return std::string();
  path.resize(n);
  size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::string();
  return narrow((path.substr(0, slash + 1) + L"orvane.html").c_str());
}

void showStartFailure(std::string_view text) {
  if (readByProgram(STD_OUTPUT_HANDLE) || readByProgram(STD_ERROR_HANDLE)) return;
  MessageBoxW(nullptr, widen(text).c_str(), L"orvane", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace orvane
