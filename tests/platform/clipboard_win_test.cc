// The copy action over the real Windows clipboard: what clip() leaves there is
// read back with the plain clipboard calls, as another program would read it.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/config.h"
#include "platform/clipboard.h"
#include "support/console_lines.h"

namespace orvane {

namespace {

// The clipboard's CF_TEXT, or "<none>" when it holds none.
std::string clipboardText() {
  if (!OpenClipboard(nullptr)) return "<not opened>";
  std::string text = "<none>";
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

void setClipboardText(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  ASSERT_NE(h, nullptr);
  lstrcpyA(static_cast<char*>(GlobalLock(h)), text.c_str());
  GlobalUnlock(h);
  ASSERT_NE(SetClipboardData(CF_TEXT, h), nullptr);
  CloseClipboard();
}

const std::string kHostPart = std::string("http://") + serviceHost + "/";

}  // namespace

TEST(WinClipboardTest, CopiedAddressReadsBackExactlyAndReplacesTheOldText) {
  setClipboardText("something copied before");
  WinClipboard cb;
  ConsoleLines out;
  EXPECT_NO_THROW(
      clip(serviceHost, 80, "/images/cache/1a2b/20260101/ab12cd34.gif", cb, out.console()));
  EXPECT_EQ(out.take(), "copying " + kHostPart + "1a2b/20260101/ab12cd34/\n");
  EXPECT_EQ(clipboardText(), kHostPart + "1a2b/20260101/ab12cd34/");
}

TEST(WinClipboardTest, ShortPathsCopyNothingAndTwentyCharactersCopyTwo) {
  setClipboardText("kept");
  WinClipboard cb;
  ConsoleLines out;
  std::string error;
  try {
    clip(serviceHost, 80, "/images/cache/x.gif", cb, out.console());  // 19 characters
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "/images/cache/x.gif: too short to name a picture page");
  EXPECT_EQ(out.take(), "");
  EXPECT_EQ(clipboardText(), "kept");

  EXPECT_NO_THROW(
      clip(serviceHost, 80, "/images/cache/xy.gif", cb, out.console()));  // 20 characters
  EXPECT_EQ(out.take(), "copying " + kHostPart + "xy/\n");
  EXPECT_EQ(clipboardText(), kHostPart + "xy/");
}

// While another window has the clipboard open, OpenClipboard fails: the step's
// text is the error and the clipboard keeps what it held.
TEST(WinClipboardTest, ClipboardHeldElsewhereLeavesItUntouched) {
  setClipboardText("held text");
  std::atomic<int> phase{0};  // 1: holding, -1: could not, 2: let go
  std::thread holder([&] {
    HWND win = CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr);
    bool opened = win && OpenClipboard(win);
    phase = opened ? 1 : -1;
    while (opened && phase != 2) Sleep(1);
    if (opened) CloseClipboard();
    if (win) DestroyWindow(win);
  });
  while (phase == 0) Sleep(1);
  if (phase != 1) {
    holder.join();
    GTEST_SKIP() << "no window to hold the clipboard with";
  }

  WinClipboard cb;
  ConsoleLines out;
  std::string error;
  try {
    clip(serviceHost, 80, "/images/cache/a/b/c.gif", cb, out.console());
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  phase = 2;
  holder.join();

  EXPECT_EQ(error, "OpenClipboard failed");
  EXPECT_EQ(out.take(), "copying " + kHostPart + "a/b/c/\n");
  EXPECT_EQ(clipboardText(), "held text");
}

}  // namespace orvane
