// clip() over a fake clipboard: the address it forms, the console line, the
// error and what reaches the clipboard, for every outcome of the two steps;
// and the X11 clipboard without a display.
#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include "platform/clipboard_x11.h"
#endif
#include "support/console_lines.h"
#include "support/error_text.h"
#include "support/fake_clipboard.h"

namespace orvane {

namespace {

struct AddressCase {
  const char* name;
  const char* host;
  int port;
  std::string path;
  std::string url;
};

TEST(ClipTest, AddressTable) {
  const AddressCase cases[] = {
      {"20 characters keep two in the middle", "example.org", 80, "/images/cache/xy.gif",
       "http://example.org/xy/"},
      {"ordinary path", "example.org", 80, "/images/cache/1a2b/20260101/ab12cd34.gif",
       "http://example.org/1a2b/20260101/ab12cd34/"},
      {"a port other than 80 is named", "127.0.0.1", 8080, "/images/cache/a/b/c.gif",
       "http://127.0.0.1:8080/a/b/c/"},
      {"port 443 too", "h", 443, "/images/cache/a/b/c.gif", "http://h:443/a/b/c/"},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClipboard cb;
    ConsoleLines out;
    EXPECT_NO_THROW(clip(c.host, c.port, c.path, cb, out.console()));
    EXPECT_EQ(out.take(), "copying " + c.url + "\n");
    EXPECT_EQ(cb.calls, (std::vector<std::string>{"prepare " + c.url, "put"}));
    EXPECT_EQ(cb.text, c.url);
    EXPECT_EQ(pageAddress(c.host, c.port, c.path), c.url);
  }
}

// A path too short to name a page is a failed copy, like the others: nothing
// printed, the clipboard untouched, the reason as the error.
TEST(ClipTest, PathsShorterThanTwentyCharactersFail) {
  for (const std::string path : {"/images/cache/x.gif", "/images/cache/.gif", ""}) {
    SCOPED_TRACE(path);
    FakeClipboard cb;
    ConsoleLines out;
    EXPECT_EQ(errorOf([&] { clip("example.org", 80, path, cb, out.console()); }),
              path + ": too short to name a picture page");
    EXPECT_EQ(out.take(), "");
    EXPECT_TRUE(cb.calls.empty());
    EXPECT_EQ(cb.text, "held before");
  }
}

struct FailureCase {
  const char* name;
  Clipboard::Result prepare, put;
  std::string out, error;
};

TEST(ClipTest, EachFailedStepThrowsItsTextAndLeavesTheClipboard) {
  const FailureCase cases[] = {
      {"no memory", Clipboard::Result::allocFailed, Clipboard::Result::ok, "",
       "GlobalAlloc failed"},
      {"memory not writable", Clipboard::Result::lockFailed, Clipboard::Result::ok, "",
       "GlobalLock failed"},
      {"clipboard not taken", Clipboard::Result::ok, Clipboard::Result::openFailed,
       "copying http://example.org/a/b/c/\n", "OpenClipboard failed"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClipboard cb;
    cb.prepareResult = c.prepare;
    cb.putResult = c.put;
    ConsoleLines out;
    EXPECT_EQ(
        errorOf([&] { clip("example.org", 80, "/images/cache/a/b/c.gif", cb, out.console()); }),
        c.error);
    EXPECT_EQ(out.take(), c.out);
    EXPECT_EQ(cb.text, "held before");
  }
}

#ifndef _WIN32
TEST(X11ClipboardTest, WithoutADisplayTheClipboardCannotBeTaken) {
  X11Clipboard cb(nullptr, 0);
  ConsoleLines out;
  EXPECT_EQ(errorOf([&] { clip("example.org", 80, "/images/cache/a/b/c.gif", cb, out.console()); }),
            "no X display to hold the clipboard");
  EXPECT_EQ(out.take(), "copying http://example.org/a/b/c/\n");
  EXPECT_FALSE(cb.owner());
  EXPECT_FALSE(cb.handOver());
  XEvent ev{};
  ev.type = SelectionRequest;
  EXPECT_FALSE(cb.handle(ev));
}
#endif

}  // namespace

}  // namespace orvane
