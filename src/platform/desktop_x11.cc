// The desktop on Linux (desktop.h): X11 through SDL_GetWMInfo, in either
// layout, and Wayland, where only sdl12-compat draws. There SDL 1.2's API has
// no clipboard and no screen-saver switch, so they come from the SDL2 that
// sdl12-compat loaded (found with RTLD_NOLOAD, never loaded here), the way
// SDL2 programs call them; classic SDL 1.2 has no SDL2 beside it.
#include <SDL.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "platform/desktop.h"

// Last: Xlib's macros.
#include <SDL_syswm.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/clipboard_x11.h"
#include "platform/desktop_x11.h"
#include "platform/x11_window.h"

namespace orvane {

namespace {

constexpr int kFirstCompat = SDL_VERSIONNUM(1, 2, 50);  // sdl12-compat's first release

// The display prepareVideo chose ("X display :0", "Wayland display
// wayland-0"), or empty when the user named the driver.
std::string chosenDisplay;

// The SDL2 that sdl12-compat loaded, or null (classic SDL 1.2).
void* sdl2() {
  static void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
  return handle;
}

template <typename F>
F* sdl2Function(const char* name) {
  void* h = sdl2();
  return h ? reinterpret_cast<F*>(dlsym(h, name)) : nullptr;
}

std::string sdl2Error() {
  auto* error = sdl2Function<const char*()>("SDL_GetError");
  return error ? error() : "";
}

// The window as X11 has it: `top` is the one the window manager manages and
// properties belong to; SDL draws into `drawing` (classic SDL: a child of
// `top`; sdl12-compat: `top` itself) or, in classic SDL's full screen,
// `full`.
struct X11Window {
  Display* dpy = nullptr;
  Window top = 0, drawing = 0, full = 0;
};

bool x11Window(X11Window& w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) return false;
  w.dpy = info.info.x11.display;
  w.drawing = info.info.x11.window;
  w.top = info.info.x11.wmwindow ? info.info.x11.wmwindow : w.drawing;
  w.full = info.info.x11.fswindow;
  return w.dpy && w.top;
}

// A clipboard that cannot be had, with the reason.
class NoClipboard : public Clipboard {
 public:
  explicit NoClipboard(std::string why) : why_(std::move(why)) {}
  Result prepare(std::string_view) override { return Result::ok; }
  Result put() override { return Result::openFailed; }
  std::string failure(Result r) const override {
    return r == Result::openFailed ? why_ : Clipboard::failure(r);
  }

 private:
  std::string why_;
};

// The compositor's clipboard through SDL2 (Wayland): SDL2 offers the text
// and answers the compositor's requests while its events are pumped.
class Sdl2Clipboard : public Clipboard {
 public:
  explicit Sdl2Clipboard(int (*set)(const char*)) : set_(set) {}
  Result prepare(std::string_view text) override {
    try {
      text_.assign(text);
    } catch (const std::bad_alloc&) {
      return Result::allocFailed;
    }
    return Result::ok;
  }
  Result put() override {
    if (set_(text_.c_str()) == 0) return Result::ok;
    why_ = sdl2Error();
    return Result::openFailed;
  }
  std::string failure(Result r) const override {
    if (r != Result::openFailed) return Clipboard::failure(r);
    return "SDL2 did not take the clipboard" + (why_.empty() ? "" : ": " + why_);
  }

 private:
  int (*set_)(const char*);
  std::string text_, why_;
};

X11Clipboard* x11Clipboard = nullptr;  // the clipboard below, when it is X11's
std::unique_ptr<Clipboard> clipboard;

// The X11 clipboard's own connection to the display and its own window, which
// owns the selection: other programs' requests come on it, never on SDL's
// connection, so that SDL's event pump, which reads on as long as events keep
// coming, reads only the window's own events (keys among them) however many
// requests arrive. The frame loop reads and answers them a batch a frame
// and wakes on the connection (clipboardConnection).
struct OwnConnection {
  Display* dpy = nullptr;
  Window win = 0;

  bool open(Display* sdls) {
    if (!(dpy = XOpenDisplay(DisplayString(sdls)))) return false;
    win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XFlush(dpy);
    return true;
  }
  void close() {
    if (!dpy) return;
    XDestroyWindow(dpy, win);
    XCloseDisplay(dpy);
    dpy = nullptr;
    win = 0;
  }
} own;

int filterEvent(const SDL_Event* ev) { return keepEvent(*ev, x11Clipboard) ? 1 : 0; }

std::string driverName() {
  char name[32] = "";
  return SDL_VideoDriverName(name, sizeof name) ? name : "none";
}

}  // namespace

VideoChoice chooseVideoDriver(const VideoEnv& env) {
  auto set = [](const char* v) { return v && *v; };
  if (set(env.videoDriver)) return {};
  if (set(env.display)) return {"x11", ""};
  if (set(env.waylandDisplay)) {
    if (env.linkedSdl >= kFirstCompat) {
      if (env.waylandDisplay[0] != '/' && !set(env.runtimeDir))
        return {"", std::string("cannot open a window: Wayland display ") + env.waylandDisplay +
                        ": XDG_RUNTIME_DIR is not set"};
      return {"wayland", ""};
    }
    return {"", "cannot open a window: no X display (DISPLAY is not set), and this SDL " +
                    std::to_string(env.linkedSdl / 1000) + "." +
                    std::to_string(env.linkedSdl / 100 % 10) + "." +
                    std::to_string(env.linkedSdl % 100) +
                    " cannot draw on Wayland (sdl12-compat can)"};
  }
  return {"", "cannot open a window: no X display (DISPLAY is not set)"};
}

std::string prepareVideo() {
  const SDL_version* v = SDL_Linked_Version();
  VideoEnv env;
  env.videoDriver = getenv("SDL_VIDEODRIVER");
  env.display = getenv("DISPLAY");
  env.waylandDisplay = getenv("WAYLAND_DISPLAY");
  env.runtimeDir = getenv("XDG_RUNTIME_DIR");
  env.linkedSdl = SDL_VERSIONNUM(v->major, v->minor, v->patch);
  VideoChoice c = chooseVideoDriver(env);
  if (!c.problem.empty()) return c.problem;
  watchX11Errors();
  if (c.driver == "wayland") {
    std::string socket = env.waylandDisplay;
    if (socket[0] != '/') socket = std::string(env.runtimeDir) + "/" + socket;
    struct stat st;
    if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
      return std::string("cannot open a window: Wayland display ") + env.waylandDisplay +
             ": no compositor at " + socket;
  }
  if (!c.driver.empty()) {
    setenv("SDL_VIDEODRIVER", c.driver.c_str(), 1);
    chosenDisplay = c.driver == "x11" ? std::string("X display ") + env.display
                                      : std::string("Wayland display ") + env.waylandDisplay;
  }
  // The class (X11) and application id (Wayland) the desktop finds
  // orvane.desktop by; classic SDL takes the program's name already.
  setenv("SDL_VIDEO_X11_WMCLASS", "orvane", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "orvane", 0);
  return {};
}

std::string videoStartFailure(const std::string& why) {
  if (chosenDisplay.empty()) return "cannot start SDL video: " + why;
  return "cannot open a window: " + chosenDisplay + ": " + why;
}

bool keepEvent(const SDL_Event& ev, X11Clipboard* cb) {
  if (ev.type != SDL_SYSWMEVENT) return true;
  const SDL_SysWMmsg* m = ev.syswm.msg;
  if (!m || m->subsystem != SDL_SYSWM_X11) return false;
  if (m->event.xevent.type == DestroyNotify) return true;
  if (cb) cb->take(m->event.xevent);
  return false;
}

int displayDescriptor() {
  X11Window w;
  return x11Window(w) ? ConnectionNumber(w.dpy) : -1;
}

bool displayMessages() { return false; }

void watchWindow() {
  // SDL keeps its windows for the whole run, full-screen switches included;
  // a window destroyed from outside ends the loop as the close button does.
  X11Window w;
  if (!x11Window(w)) return;
  watchOwnWindows({w.top, w.drawing, w.full});
  SDL_SetEventFilter(filterEvent);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool windowGone() { return ownWindowGone(); }

bool windowDestroyedBy(const SDL_Event& ev) {
  return ev.type == SDL_SYSWMEVENT && ev.syswm.msg && ev.syswm.msg->subsystem == SDL_SYSWM_X11 &&
         noteDestroyed(ev.syswm.msg->event.xevent);
}

void setWindowIcon(const std::vector<unsigned long>& netWmIcon) {
  X11Window w;
  if (netWmIcon.empty() || !x11Window(w)) return;
  // Format 32 properties travel as longs in Xlib, whatever their size.
  XChangeProperty(w.dpy, w.top, XInternAtom(w.dpy, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace,
                  reinterpret_cast<unsigned char*>(const_cast<unsigned long*>(netWmIcon.data())),
                  static_cast<int>(netWmIcon.size()));
  XFlush(w.dpy);
}

Clipboard& systemClipboard() {
  if (clipboard) return *clipboard;
  X11Window w;
  if (x11Window(w)) {
    // Without a connection of its own, the window's: its requests then come
    // through SDL's pump, passed on by the event filter.
    auto x11 = own.open(w.dpy) ? std::make_unique<X11Clipboard>(own.dpy, own.win)
                               : std::make_unique<X11Clipboard>(w.dpy, w.top);
    x11Clipboard = x11.get();
    clipboard = std::move(x11);
    SDL_SetEventFilter(filterEvent);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  } else if (auto* set = sdl2Function<int(const char*)>("SDL_SetClipboardText");
             set && driverName() == "wayland") {
    clipboard = std::make_unique<Sdl2Clipboard>(set);
  } else {
    clipboard =
        std::make_unique<NoClipboard>("no clipboard under SDL's " + driverName() + " video driver");
  }
  return *clipboard;
}

bool serveClipboard() {
  if (!x11Clipboard) return false;
  if (own.dpy) {
    // What has come on the connection, a batch at most: the rest waits in
    // the connection for the next frame.
    for (std::size_t n = 0; n < X11Clipboard::kBatch && XPending(own.dpy) > 0; ++n) {
      XEvent ev;
      XNextEvent(own.dpy, &ev);
      x11Clipboard->take(ev);
    }
  }
  const bool more = x11Clipboard->serve();
  // Events Xlib has read already (the answers' round trips read them) no
  // longer make the connection readable: they count as work left.
  return more || (own.dpy && XEventsQueued(own.dpy, QueuedAlready) > 0);
}

int clipboardConnection() { return own.dpy ? ConnectionNumber(own.dpy) : -1; }

void closeClipboard() {
  if (x11Clipboard) {
    x11Clipboard->serve();
    x11Clipboard->dropKept();
    if (x11Clipboard->owner()) x11Clipboard->handOver();
  }
  x11Clipboard = nullptr;
  clipboard.reset();
  own.close();
}

void keepScreenAwake(bool awake) {
  // SDL2 holds the screen saver and DPMS off on X11 (the extension's suspend)
  // and inhibits idling on Wayland; classic SDL 1.2 does neither.
  if (auto* f = sdl2Function<void()>(awake ? "SDL_DisableScreenSaver" : "SDL_EnableScreenSaver")) {
    f();
    return;
  }
  // The server counts a client's suspends: one for each resume, no more.
  static bool suspended = false;
  X11Window w;
  int event, error;
  if (awake == suspended || !x11Window(w) || !XScreenSaverQueryExtension(w.dpy, &event, &error))
    return;
  XScreenSaverSuspend(w.dpy, awake ? True : False);
  XFlush(w.dpy);
  suspended = awake;
}

}  // namespace orvane
