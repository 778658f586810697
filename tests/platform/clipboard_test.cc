// clip() over a fake clipboard: the address it forms, the console lines and
// what reaches the clipboard, for every outcome of the two steps; and the X11
// clipboard without a display.
#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/config.h"
#ifndef _WIN32
#include "platform/clipboard_x11.h"
#include "support/fake_clipboard.h"
#endif

namespace {

const std::string kHostPart = std::string("http://") + serviceHost + "/";

struct AddressCase {
  const char* name;
  std::string path;
  std::string url;  // empty: nothing copied, nothing printed
};

TEST(ClipTest, AddressTable) {
  const AddressCase cases[] = {
      {"19 characters copy nothing", "/images/cache/x.gif", ""},
      {"20 characters keep two in the middle", "/images/cache/xy.gif", kHostPart + "xy/"},
      {"ordinary path", "/images/cache/1a2b/20260101/ab12cd34.gif",
       kHostPart + "1a2b/20260101/ab12cd34/"},
      {"empty path", "", ""},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClipboard cb;
    testing::internal::CaptureStdout();
    bool copied = clip(c.path, cb);
    std::string out = testing::internal::GetCapturedStdout();
    if (c.url.empty()) {
      EXPECT_FALSE(copied);
      EXPECT_EQ(out, "");
      EXPECT_TRUE(cb.calls.empty());
      EXPECT_EQ(cb.text, "held before");
    } else {
      EXPECT_TRUE(copied);
      EXPECT_EQ(out, "copying " + c.url + "\n");
      EXPECT_EQ(cb.calls, (std::vector<std::string>{"prepare " + c.url, "put"}));
      EXPECT_EQ(cb.text, c.url);
      EXPECT_EQ(pageAddress(c.path), c.url);
    }
  }
}

struct FailureCase {
  const char* name;
  Clipboard::Result prepare, put;
  std::string out;
};

TEST(ClipTest, EachFailedStepPrintsItsLineAndLeavesTheClipboard) {
  const std::string url = kHostPart + "a/b/c/";
  const FailureCase cases[] = {
      {"no memory", Clipboard::Result::allocFailed, Clipboard::Result::ok, "GlobalAlloc failed\n"},
      {"memory not writable", Clipboard::Result::lockFailed, Clipboard::Result::ok,
       "GlobalLock failed\n"},
      {"clipboard not taken", Clipboard::Result::ok, Clipboard::Result::openFailed,
       "copying " + url + "\nOpenClipboard failed\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClipboard cb;
    cb.prepareResult = c.prepare;
    cb.putResult = c.put;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(clip("/images/cache/a/b/c.gif", cb));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(cb.text, "held before");
  }
}

#ifndef _WIN32
TEST(X11ClipboardTest, WithoutADisplayTheClipboardCannotBeTaken) {
  X11Clipboard cb(nullptr, 0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(clip("/images/cache/a/b/c.gif", cb));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "copying " + kHostPart + "a/b/c/\nOpenClipboard failed\n");
  EXPECT_FALSE(cb.owner());
  EXPECT_FALSE(cb.handOver());
  XEvent ev{};
  ev.type = SelectionRequest;
  EXPECT_FALSE(cb.handle(ev));
}
#endif

}  // namespace
