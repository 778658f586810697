// Copying a picture page's address to the system clipboard.
//
// clip() forms the address, reports it on the console and throws on failure;
// the clipboard itself sits behind the Clipboard interface: the Windows
// clipboard (below), the X11 CLIPBOARD selection (clipboard_x11.h), or a fake
// in tests.
#ifndef ORVANE_PLATFORM_CLIPBOARD_H_
#define ORVANE_PLATFORM_CLIPBOARD_H_

#include <string>
#include <string_view>

#include "base/console.h"

namespace orvane {

// The system clipboard as clip() drives it, in two steps: prepare() gets
// memory for the text and fills it, put() takes the clipboard and hands it
// the prepared text. Used from one thread (the display thread).
class Clipboard {
 public:
  enum class Result {  // (not "Status": Xlib defines that as a macro)
    ok,
    allocFailed,  // no memory for the text: "GlobalAlloc failed"
    lockFailed,   // the memory could not be made writable: "GlobalLock failed"
    openFailed,   // the clipboard could not be taken: "OpenClipboard failed"
  };

  virtual ~Clipboard() = default;

  // Gets memory for `text` and copies `text` into it. ok, allocFailed or
  // lockFailed; the clipboard is not touched.
  virtual Result prepare(std::string_view text) = 0;

  // Puts the text of the last successful prepare() on the clipboard, in place
  // of whatever it held. ok or openFailed (the clipboard then stays as it was).
  virtual Result put() = 0;

  // The text clip() throws for a failed step. These: the Windows API's names
  // for the steps ("GlobalAlloc failed", "GlobalLock failed", "OpenClipboard
  // failed"), which the Windows clipboard and the fakes keep; the others say
  // what failed in their own system's words.
  virtual std::string failure(Result r) const;
};

// The address of the page of the picture at server path `p` on the service at
// `host` and `port`: "http://" + host + (":" + port when it is not 80) + "/" +
// `p` without its first 14 and last 4 characters + "/" (for
// "/images/cache/a/b/c.gif" on port 8080: "http://<host>:8080/a/b/c/"). `p`
// must hold at least 20 characters.
std::string pageAddress(std::string_view host, int port, std::string_view p);

// Puts pageAddress(host, port, p) on `cb`, printing "copying <address>" as one
// line on `console` once the text is prepared. Throws std::runtime_error with
// the failed step's text (cb.failure()); the clipboard then holds what it held. A path
// shorter than 20 characters names no page: it prints nothing, leaves the
// clipboard alone and throws "<p>: too short to name a picture page" (the
// scraped paths hold letters, digits and slashes alone).
void clip(std::string_view host, int port, std::string_view p, Clipboard& cb,
          const Console& console = consoleLine);

#ifdef _WIN32
// The Windows clipboard (clipboard_win.cc): CF_TEXT in a global memory block,
// opened with no owner window.
class WinClipboard : public Clipboard {
 public:
  WinClipboard() = default;
  ~WinClipboard() override;  // frees a prepared block the clipboard did not take
  WinClipboard(const WinClipboard&) = delete;
  WinClipboard& operator=(const WinClipboard&) = delete;

  Result prepare(std::string_view text) override;
  Result put() override;

 private:
  void* block_ = nullptr;  // HGLOBAL prepared and not yet given to the clipboard
};
#endif

}  // namespace orvane

#endif  // ORVANE_PLATFORM_CLIPBOARD_H_
