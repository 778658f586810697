// The clipboard on X11 (and under Wayland through XWayland): the program's
// own window owns the CLIPBOARD selection, the way SDL 2 and GLFW do it.
//
// put() makes the window the selection's owner. Other programs then ask the
// window for the text with SelectionRequest events; the program passes every
// X event of its window to handle(), which answers them at once, or to take()
// and then serve(), which answer them in batches (targets TARGETS,
// MULTIPLE, UTF8_STRING and STRING; any other is refused). When another
// program takes the clipboard, the SelectionClear event drops the text.
// Before the program closes its display, handOver() gives the text to the
// desktop's clipboard manager, if one runs (the freedesktop CLIPBOARD_MANAGER
// and SAVE_TARGETS convention), so that the address outlives the program.
//
// With SDL 1.2 the X events come as SDL_SYSWMEVENT events once they are
// enabled (SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE)); the display and the
// window come from SDL_GetWMInfo. SDL's queue holds 128 events and drops what
// does not fit, so under a flood of requests most would never be answered:
// the viewer's event filter, which SDL calls for each X event as it reads it,
// hands the selection events to take() instead, and serve() answers them
// after the frame's events, kBatch at a time, so that a flood of requests
// (hundreds of thousands) never keeps the frame loop from its keys: the loop
// goes on serving while requests are left, and a quit ends it between two
// batches. take() keeps at most kMostKept; requests beyond that are dropped
// unanswered, as a busy server's are, so that memory stays bounded.
//
// Texts longer than the X server's largest request (megabytes; no INCR
// transfers) are refused; addresses are far shorter.
#ifndef ORVANE_PLATFORM_CLIPBOARD_X11_H_
#define ORVANE_PLATFORM_CLIPBOARD_X11_H_

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "platform/clipboard.h"

namespace orvane {

class X11Clipboard : public Clipboard {
 public:
  // `dpy` and `win`: the program's X display and one of its windows, neither
  // owned; both must stay open while this object is used. A null `dpy` (no X
  // display) makes every put() fail with openFailed. All calls, and every
  // other use of `dpy`, on one thread.
  X11Clipboard(Display* dpy, Window win);
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  Result prepare(std::string_view text) override;

  // Takes ownership of CLIPBOARD for the window with the prepared text.
  // openFailed without a display, or when the server did not make the window
  // the owner; the text served before (if any) is then kept.
  Result put() override;

  // openFailed: "no X display to hold the clipboard" without one, else "the X
  // server did not make the window the clipboard's owner".
  std::string failure(Result r) const override;

  // Whether an X event of this type is selection traffic, the only events
  // the clipboard takes part in (SelectionRequest, SelectionClear,
  // SelectionNotify).
  static bool isSelectionEvent(int type) {
    return type == SelectionRequest || type == SelectionClear || type == SelectionNotify;
  }

  // Acts on `ev` if it is a selection event for the window: answers a
  // request, or drops the text when the clipboard was taken by another
  // program. Returns whether the event was one of those.
  bool handle(const XEvent& ev);

  // Keeps `ev` for serve() if it is a selection event for the window (as
  // handle() would act on it), unless kMostKept are kept already; returns
  // whether it was one.
  bool take(const XEvent& ev);

  // Acts on the first kBatch of the events take() kept, in the order they
  // came, under one trap for the X errors of other programs' doing. Returns
  // whether kept events are left for the next call.
  bool serve();

  // Forgets the kept events unanswered (the program is ending).
  void dropKept() { kept_.clear(); }

  static constexpr std::size_t kBatch = 1024;
  static constexpr std::size_t kMostKept = 1 << 16;

  // Whether the window owns CLIPBOARD with a text, as far as the events
  // handled so far tell.
  bool owner() const { return owner_; }

  // While the window owns CLIPBOARD: asks the clipboard manager to save the
  // text, answering its requests, and waits up to `timeout` for its reply,
  // reading only the selection events from the display. Returns whether the
  // manager took the text; false at once when there is no manager.
  bool handOver(std::chrono::milliseconds timeout = std::chrono::seconds(1));

 private:
  bool isForUs(const XEvent& ev) const;
  void act(const XEvent& ev);  // under an XErrorTrap
  void answer(const XSelectionRequestEvent& req);
  bool convert(Window requestor, Atom target, Atom property);
  bool convertMultiple(Window requestor, Atom property);

  Display* dpy_;
  Window win_;
  Atom clipboard_ = None, targets_ = None, multiple_ = None, utf8_ = None, atomPair_ = None;
  Atom manager_ = None, saveTargets_ = None, saveProperty_ = None;
  size_t maxBytes_ = 0;   // the longest property one request can set
  std::string prepared_;  // the text put() will offer
  std::string text_;      // the text offered while owner_
  bool owner_ = false;
  std::deque<XEvent> kept_;  // taken, not yet served; at most kMostKept
};

}  // namespace orvane

#endif  // ORVANE_PLATFORM_CLIPBOARD_X11_H_
