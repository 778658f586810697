#include "platform/clipboard_x11.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <climits>
#include <new>
#include <vector>

#include "base/utf8.h"

namespace orvane {

namespace {

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Requests that may fail through another program's doing (a requestor that
// closed its window, a bad property) must not end this one: Xlib's default
// error handler exits the process. Errors of the requests made while a trap
// lives are discarded; ok() tells whether there was one.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* dpy) : dpy_(dpy) {
    XSync(dpy_, False);
    errors_ = 0;
    old_ = XSetErrorHandler(&XErrorTrap::record);
  }
  ~XErrorTrap() {
    XSync(dpy_, False);
    XSetErrorHandler(old_ ? old_ : &ignoreXError);
  }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  bool ok() {
    XSync(dpy_, False);
    return errors_ == 0;
  }

 private:
  static int record(Display*, XErrorEvent*) {
    ++errors_;
    return 0;
  }
  static int errors_;
  Display* dpy_;
  int (*old_)(Display*, XErrorEvent*);
};

int XErrorTrap::errors_ = 0;

// The text as ISO Latin-1, for the STRING target; characters beyond it
// become "?". Bytes that are not UTF-8 count as Latin-1 characters.
std::string latin1(const std::string& s) {
  std::string out;
  forEachCodePoint(
      s, [&](const CodePoint& c) { out += c.cp <= 0xff ? static_cast<char>(c.cp) : '?'; });
  return out;
}

Bool selectionPredicate(Display*, XEvent* ev, XPointer) {
  return X11Clipboard::isSelectionEvent(ev->type);
}

}  // namespace

X11Clipboard::X11Clipboard(Display* dpy, Window win) : dpy_(dpy), win_(win) {
  if (!dpy_) return;
  char names[][20] = {"CLIPBOARD", "TARGETS",           "MULTIPLE",     "UTF8_STRING",
                      "ATOM_PAIR", "CLIPBOARD_MANAGER", "SAVE_TARGETS", "ORVANE_SAVE"};
  constexpr int n = sizeof names / sizeof names[0];
  char* list[n];
  for (int i = 0; i < n; ++i) list[i] = names[i];
  Atom atoms[n];
  XInternAtoms(dpy_, list, n, False, atoms);
  clipboard_ = atoms[0];
  targets_ = atoms[1];
  multiple_ = atoms[2];
  utf8_ = atoms[3];
  atomPair_ = atoms[4];
  manager_ = atoms[5];
  saveTargets_ = atoms[6];
  saveProperty_ = atoms[7];
  long units = XExtendedMaxRequestSize(dpy_);
  if (units == 0) units = XMaxRequestSize(dpy_);
  // A ChangeProperty request's own fields take 24 bytes: 64 leaves room for them.
  maxBytes_ = static_cast<size_t>(units) * 4 - 64;
}

Clipboard::Result X11Clipboard::prepare(std::string_view text) {
  try {
    prepared_.assign(text);
  } catch (const std::bad_alloc&) {
    return Result::allocFailed;
  }
  return Result::ok;
}

Clipboard::Result X11Clipboard::put() {
  if (!dpy_) return Result::openFailed;
  XErrorTrap trap(dpy_);
  // CurrentTime, as SDL 2 and GLFW do: the key press's server time does not
  // come through SDL 1.2's key events.
  XSetSelectionOwner(dpy_, clipboard_, win_, CurrentTime);
  if (XGetSelectionOwner(dpy_, clipboard_) != win_ || !trap.ok()) return Result::openFailed;
  text_ = prepared_;
  owner_ = true;
  return Result::ok;
}

std::string X11Clipboard::failure(Result r) const {
  if (r != Result::openFailed) return Clipboard::failure(r);
  return dpy_ ? "the X server did not make the window the clipboard's owner"
              : "no X display to hold the clipboard";
}

bool X11Clipboard::isForUs(const XEvent& ev) const {
  return dpy_ && ((ev.type == SelectionRequest && ev.xselectionrequest.owner == win_) ||
                  (ev.type == SelectionClear && ev.xselectionclear.window == win_));
}

bool X11Clipboard::handle(const XEvent& ev) {
  if (!take(ev)) return false;
  serve();
  return true;
}

bool X11Clipboard::take(const XEvent& ev) {
  if (!isForUs(ev)) return false;
  if (kept_.size() < kMostKept) kept_.push_back(ev);
  return true;
}

bool X11Clipboard::serve() {
  if (kept_.empty()) return false;
  // One trap, so two round trips, for the whole batch.
  XErrorTrap trap(dpy_);
  for (std::size_t n = 0; n < kBatch && !kept_.empty(); ++n) {
    act(kept_.front());
    kept_.pop_front();
  }
  return !kept_.empty();
}

void X11Clipboard::act(const XEvent& ev) {
  if (ev.type == SelectionRequest) {
    answer(ev.xselectionrequest);
    return;
  }
  // A clear from before a later put() must not drop the new text.
  if (ev.xselectionclear.selection == clipboard_ && XGetSelectionOwner(dpy_, clipboard_) != win_) {
    owner_ = false;
    text_.clear();
  }
}

void X11Clipboard::answer(const XSelectionRequestEvent& req) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = dpy_;
  reply.xselection.requestor = req.requestor;
  reply.xselection.selection = req.selection;
  reply.xselection.target = req.target;
  reply.xselection.time = req.time;
  reply.xselection.property = None;
  // Clients from before ICCCM 2 send no property: the target names it.
  const Atom property = req.property != None ? req.property : req.target;
  if (req.selection == clipboard_ && owner_) {
    bool done = req.target == multiple_
                    ? req.property != None && convertMultiple(req.requestor, req.property)
                    : convert(req.requestor, req.target, property);
    if (done) reply.xselection.property = property;
  }
  XSendEvent(dpy_, req.requestor, False, NoEventMask, &reply);
}

bool X11Clipboard::convert(Window requestor, Atom target, Atom property) {
  if (target == targets_) {
    long list[] = {static_cast<long>(targets_), static_cast<long>(multiple_),
                   static_cast<long>(utf8_), static_cast<long>(XA_STRING)};
    XChangeProperty(dpy_, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list), 4);
    return true;
  }
  std::string data;
  if (target == utf8_)
    data = text_;
  else if (target == XA_STRING)
    data = latin1(text_);
  else
    return false;
  if (data.size() > maxBytes_) return false;
  XChangeProperty(dpy_, requestor, property, target, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
  return true;
}

// MULTIPLE: the requestor's property holds (target, property) pairs; each is
// converted in turn, and a pair that could not be is answered by setting its
// property to None in the list.
bool X11Clipboard::convertMultiple(Window requestor, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(dpy_, requestor, property, 0, LONG_MAX / 4, False, AnyPropertyType, &type,
                         &format, &count, &after, &raw) != Success)
    return false;
  if (format != 32 || count % 2 != 0) {
    if (raw) XFree(raw);
    return false;
  }
  // Format 32 data comes as longs, whatever their size.
  std::vector<long> pairs(reinterpret_cast<long*>(raw), reinterpret_cast<long*>(raw) + count);
  XFree(raw);
  for (size_t i = 0; i < pairs.size(); i += 2) {
    Atom target = static_cast<Atom>(pairs[i]);
    Atom prop = static_cast<Atom>(pairs[i + 1]);
    if (target == multiple_ || prop == None || !convert(requestor, target, prop))
      pairs[i + 1] = None;
  }
  XChangeProperty(dpy_, requestor, property, type == None ? atomPair_ : type, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
  return true;
}

bool X11Clipboard::handOver(std::chrono::milliseconds timeout) {
  if (!dpy_ || !owner_ || XGetSelectionOwner(dpy_, manager_) == None) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The targets to save go in a property of the window; the manager's reply
  // names that property when it saved them, None when it did not.
  long save[] = {static_cast<long>(utf8_), static_cast<long>(XA_STRING)};
  XChangeProperty(dpy_, win_, saveProperty_, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(save), 2);
  XConvertSelection(dpy_, manager_, saveTargets_, saveProperty_, win_, CurrentTime);
  XFlush(dpy_);
  for (;;) {
    XEvent ev;
    while (XCheckIfEvent(dpy_, &ev, &selectionPredicate, nullptr)) {
      if (ev.type == SelectionNotify && ev.xselection.requestor == win_ &&
          ev.xselection.selection == manager_ && ev.xselection.target == saveTargets_)
        return ev.xselection.property != None;
      handle(ev);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{ConnectionNumber(dpy_), POLLIN, 0};
    ::poll(&pfd, 1, static_cast<int>(left.count()) + 1);
  }
}

}  // namespace orvane
