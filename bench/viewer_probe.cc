// orvane_viewer_probe: a library that orvane_viewer_bench loads into the orvane
// program (LD_PRELOAD) to see what is on screen and when. It stands in for
// SDL_Flip: after each real flip it looks whether the screen now shows more
// than black (a sparse sample of the middle rows, where every picture is), and
// writes to the descriptor in ORVANE_PROBE_FD, as CLOCK_MONOTONIC nanoseconds:
//   picture <ns>   the first flip that put a picture on screen
//   key <ns>       the moment it sent the key (below)
//   flips <n>      at exit: how many flips the program made
// With ORVANE_PROBE_KEY (q, Escape, p or close) it sends that key
// ORVANE_PROBE_DELAY_MS milliseconds after the first picture, from a thread of
// its own: under X11 as an X event from a display connection of its own to the
// window SDL made (KeyPress, or the close button's WM_DELETE_WINDOW message),
// so that the key takes the way a real one takes; under SDL's dummy driver,
// which has no events of its own, with SDL_PushEvent.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

long long nowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int outFd() {
  static int fd = [] {
    const char* e = std::getenv("ORVANE_PROBE_FD");
    return e ? std::atoi(e) : -1;
  }();
  return fd;
}

void report(const char* what, long long value) {
  if (outFd() < 0) return;
  char line[64];
  int n = std::snprintf(line, sizeof line, "%s %lld\n", what, value);
  [[maybe_unused]] auto r = write(outFd(), line, static_cast<std::size_t>(n));
}

std::atomic<long long> flips{0};
bool pictureSeen = false;

struct AtExit {
  ~AtExit() { report("flips", flips.load()); }
} atExit;

// More than black somewhere in the middle rows.
bool showsPicture(SDL_Surface* s) {
  if (!s || SDL_LockSurface(s) != 0) return false;
  bool seen = false;
  const int bpp = s->format->BytesPerPixel;
  for (int y = s->h / 2 - 40; y <= s->h / 2 + 40 && !seen; y += 8) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w && !seen; x += 4) {
      Uint32 p = 0;
      std::memcpy(&p, row + x * bpp, static_cast<std::size_t>(bpp));
      Uint8 r, g, b;
      SDL_GetRGB(p, s->format, &r, &g, &b);
      seen = r > 0 || g > 0 || b > 0;
    }
  }
  SDL_UnlockSurface(s);
  return seen;
}

void sendX11(const std::string& key, Window wm) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  XEvent ev{};
  if (key == "close") {
    ev.xclient.type = ClientMessage;
    ev.xclient.window = wm;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, wm, False, NoEventMask, &ev);
  } else {
    ev.xkey.type = KeyPress;
    ev.xkey.display = d;
    ev.xkey.window = wm;
    ev.xkey.root = DefaultRootWindow(d);
    ev.xkey.time = CurrentTime;
    ev.xkey.same_screen = True;
    ev.xkey.keycode = XKeysymToKeycode(d, key == "Escape" ? XK_Escape : key == "p" ? XK_p : XK_q);
    XSendEvent(d, wm, True, KeyPressMask, &ev);
  }
  XSync(d, False);
  report("key", nowNs());
  XCloseDisplay(d);
}

void sendDummy(const std::string& key) {
  SDL_Event ev{};
  if (key == "close") {
    ev.type = SDL_QUIT;
  } else {
    ev.type = SDL_KEYDOWN;
    ev.key.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = key == "Escape" ? SDLK_ESCAPE : key == "p" ? SDLK_p : SDLK_q;
  }
  SDL_PushEvent(&ev);
  report("key", nowNs());
}

void startKey() {
  const char* key = std::getenv("ORVANE_PROBE_KEY");
  if (!key || !*key) return;
  const char* delay = std::getenv("ORVANE_PROBE_DELAY_MS");
  const int ms = delay ? std::atoi(delay) : 500;
  char driver[32] = "";
  SDL_VideoDriverName(driver, sizeof driver);
  Window wm = 0;
  const bool x11 = std::strcmp(driver, "x11") == 0;
  if (x11) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1) return;
    wm = info.info.x11.wmwindow;
  }
  std::thread([k = std::string(key), ms, x11, wm] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (x11)
      sendX11(k, wm);
    else
      sendDummy(k);
  }).detach();
}

}  // namespace

extern "C" int SDL_Flip(SDL_Surface* screen) {
  using Flip = int (*)(SDL_Surface*);
  static const Flip real = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
  const int r = real(screen);
  ++flips;
  if (!pictureSeen && showsPicture(screen)) {
    pictureSeen = true;
    report("picture", nowNs());
    startKey();
  }
  return r;
}
