// The display thread. runViewer starts things in the order SDL 1.2 needs: the
// video driver (desktop.h), SDL video and SDL_ttf (SdlLifetime), the icon before the window
// and its _NET_WM_ICON after, the font, and only then the fetcher. The frame
// loop is runFrame's, as viewer.h describes it. At the end the frame drops its
// picture, the fetcher is ended and joined, the hooks' shutdown hands the
// clipboard over while the display is still open, and SdlLifetime closes the
// font, frees the back buffer and shuts SDL down; it does the same for a
// start that fails half-way. Last the Saver lets a save under way complete,
// with the window gone.
#include "viewer/viewer.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop.h"
#include "platform/signals.h"
#include "slideshow/image.h"
#include "slideshow/serif.h"
#include "slideshow/video_mode.h"
#include "viewer/actions.h"
#include "viewer/blend.h"
#include "viewer/event_wait.h"
#include "viewer/font.h"
#include "viewer/icon.h"
#include "viewer/keys.h"
#include "viewer/render.h"
#include "viewer/saver.h"
#include "viewer/sdl_clock.h"
#include "viewer/start_seam.h"
#include "viewer/video_mode_seam.h"

namespace orvane {

namespace {

constexpr Uint8 kBlendAlpha = 30;
constexpr int kFontSize = 30;
constexpr int kTitleX = 15, kTitleY = 15;
constexpr int kStatusRight = 200, kStatusBottom = 45;  // from the back buffer's far corner
constexpr int kReasonSize = 16;
constexpr int kReasonX = 15;        // and as much room on the right
constexpr Uint32 kIdleWait = 1000;  // ms between looks once nothing is left to draw

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

Uint32 videoFlags(bool full) { return full ? SDL_FULLSCREEN : 0; }

}  // namespace

void startSdl() { startSdl(TTF_Init); }

void startSdl(int (*ttfInit)()) {
  if (SDL_Init(SDL_INIT_VIDEO) < 0) throw StartError(videoStartFailure(SDL_GetError()));
  if (ttfInit() < 0) {
    // Without it no text can be drawn: say so now, not later as a font that
    // does not load.
    std::string why = TTF_GetError();
    SDL_Quit();
    throw StartError("cannot start SDL_ttf: " + why);
  }
}

namespace {

VideoModeCall videoModeCall = SDL_SetVideoMode;

// Lets go of the area over the centre of a full screen, if there is one.
void releaseCentre(View& s) {
  if (s.dpy && s.dpy != s.screen) SDL_FreeSurface(s.dpy);
  s.dpy = nullptr;
}

// (Re)opens the display as s.full asks and points s.dpy at its 800 x 600
// area. Full screen takes the desktop's size, so the monitor keeps its mode,
// and the frame goes in the middle of the black screen, as sdl12-compat does
// it; a desktop smaller than the frame, or one of unknown size, gets SDL's
// 800 x 600 full screen.
bool setMode(View& s) {
  releaseCentre(s);
  int w = View::kWidth, h = View::kHeight;
  if (s.full && s.desktopW >= w && s.desktopH >= h) {
    w = s.desktopW;
    h = s.desktopH;
  }
  s.screen = videoModeCall(w, h, View::kDepth, videoFlags(s.full));
  if (!s.screen) return false;
  // The pointer has nothing to point at over a full-screen picture.
  SDL_ShowCursor(s.full ? SDL_DISABLE : SDL_ENABLE);
  if (s.screen->w == View::kWidth && s.screen->h == View::kHeight) {
    s.dpy = s.screen;
    return true;
  }
  SDL_FillRect(s.screen, nullptr, SDL_MapRGB(s.screen->format, 0, 0, 0));
  const SDL_PixelFormat* f = s.screen->format;
  const int x = std::max(0, (s.screen->w - View::kWidth) / 2);
  const int y = std::max(0, (s.screen->h - View::kHeight) / 2);
  // A surface over the screen's own pixels (a software surface on every
  // driver SDL 1.2 uses for a window; sdl12-compat's too).
  s.dpy = SDL_CreateRGBSurfaceFrom(
      static_cast<Uint8*>(s.screen->pixels) + y * s.screen->pitch + x * f->BytesPerPixel,
      std::min<int>(View::kWidth, s.screen->w), std::min<int>(View::kHeight, s.screen->h),
      f->BitsPerPixel, s.screen->pitch, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!s.dpy) {
    s.screen = nullptr;
    return false;
  }
  return true;
}

}  // namespace

void useVideoMode(VideoModeCall call) { videoModeCall = call ? call : SDL_SetVideoMode; }

void openWindow(View& s) {
  // Before the first mode is set, SDL tells the desktop's own (0 where the
  // driver cannot).
  if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) {
    s.desktopW = info->current_w;
    s.desktopH = info->current_h;
  }
  if (!setMode(s)) throw StartError(sdlError("cannot open a window"));
  SDL_Surface* tmp = SDL_CreateRGBSurface(0, View::kWidth, View::kHeight, View::kDepth, 0, 0, 0, 0);
  if (!tmp) throw StartError(sdlError("cannot make the back buffer"));
  s.scr = SDL_DisplayFormat(tmp);
  s.composed = 0;
  SDL_FreeSurface(tmp);
  if (!s.scr) throw StartError(sdlError("cannot make the back buffer"));
  SDL_SetAlpha(s.scr, SDL_SRCALPHA | SDL_RLEACCEL, kBlendAlpha);
  s.pic = SDL_DisplayFormat(s.scr);
  if (!s.pic) throw StartError(sdlError("cannot make the back buffer"));
  SDL_SetAlpha(s.pic, 0, SDL_ALPHA_OPAQUE);
  SDL_FillRect(s.pic, nullptr, SDL_MapRGB(s.pic->format, 0, 0, 0));
  SDL_WM_SetCaption("orvane", nullptr);
}

void closeWindow(View& s) {
  releaseCentre(s);
  SDL_FreeSurface(s.scr);
  SDL_FreeSurface(s.pic);
  s.scr = s.pic = nullptr;
  s.screen = nullptr;
}

void toggleFullScreen(View& s, const Console& console) {
  std::lock_guard<std::mutex> lock(videoModeMutex());  // the fetcher makes and frees surfaces
  s.full = !s.full;
  if (setMode(s)) return;
  console(sdlError(s.full ? "cannot switch to full screen" : "cannot switch to a window"));
  s.full = !s.full;
  if (!setMode(s)) throw std::runtime_error(sdlError("cannot restore the display"));
}

SDL_Rect placePicture(const SDL_Surface* scr, const SDL_Surface* pic) {
  // Signed division truncates toward zero: one pixel too wide gives 0, three give -1.
  SDL_Rect dr = {};
  dr.x = static_cast<Sint16>((scr->w - pic->w) / 2);
  dr.y = static_cast<Sint16>((scr->h - pic->h) / 2);
  return dr;
}

void drawFrame(View& s, const Image* im, int blends, const Overlay& o) {
  if (im && !im->surf)
    throw std::runtime_error(im->path + ": picture not decoded, nothing to draw");
  // The fade's target is the same for every step of one picture (a decoded
  // picture does not change): made once, when its first step is drawn.
  if (blends > 0 && im && s.composed != im->serial) {
    SDL_FillRect(s.scr, nullptr, SDL_MapRGB(s.scr->format, 0, 0, 0));
    SDL_Rect dr = placePicture(s.scr, im->surf);
    SDL_BlitSurface(im->surf, nullptr, s.scr, &dr);
    s.composed = im->serial;
  }
  for (int i = 0; i < blends; ++i) blendOnto(s.scr, s.pic);
  SDL_BlitSurface(s.pic, nullptr, s.dpy, nullptr);
  if (im) render(s.font, s.dpy, im->title, kTitleX, kTitleY, 255, 255, 255);
  if (!o.status.empty())
    render(s.font, s.dpy, o.status, s.scr->w - kStatusRight, s.scr->h - kStatusBottom, 255, 0, 0);
  if (!o.reason.empty() && s.small) {
    std::string why = fitText(s.small, o.reason, s.scr->w - 2 * kReasonX);
    render(s.small, s.dpy, why, kReasonX, s.scr->h - kStatusBottom - TTF_FontLineSkip(s.small), 255,
           0, 0);
  }
}

void drawFrame(View& s, Serif& serif, const Image* im) {
  Overlay o;
  o.status = serif.status();
  o.reason = o.status == "ERROR" ? serif.reason() : s.notice;
  drawFrame(s, im, 1, o);
}

Overlay overlayOf(Frame& f, uint32_t now) {
  Overlay o;
  o.status = f.serif.status();
  // Forgotten once run out, so that the clock's wrap never brings it back.
  if (!f.failed.empty() && static_cast<int32_t>(now - f.failedUntil) >= 0) f.failed.clear();
  if (!f.failed.empty())
    o.reason = f.failed;
  else if (o.status == "ERROR")
    o.reason = f.serif.reason();
  else
    o.reason = f.view.notice;
  return o;
}

void drawGuarded(Frame& f, int blends, const Overlay& o) {
  std::string error;
  try {
    drawFrame(f.view, f.im.get(), blends, o);
    f.drawError.clear();
    return;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown error while drawing";
  }
  // A picture that cannot be drawn fails again in every frame until the next
  // one comes: one line for it, not ten a second.
  if (error != f.drawError) f.console(error);
  f.drawError = std::move(error);
}

void takePicture(Frame& f) {
  ImagePtr im = f.serif.get();
  if (im == f.im) return;
  f.im = std::move(im);
  f.pacer.newPicture(clockOf(f).ticks());
}

void handleEvents(Frame& f, const ViewerHooks& hooks) {
  if (windowGone() || quitRequested()) f.done = true;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        f.done = true;
        break;
      case SDL_KEYDOWN:
        pressKey(f, ev.key.keysym.sym);
        f.pacer.changed();  // its action shows in a frame drawn at once
        break;
      case SDL_VIDEOEXPOSE:
        f.pacer.changed();  // the window was uncovered: draw it again
        break;
      case SDL_SYSWMEVENT:
        if (windowDestroyedBy(ev)) f.done = true;
        if (hooks.sysWmEvent) hooks.sysWmEvent(ev);
        break;
      default:
        break;
    }
  }
  f.hooksBusy = hooks.eventsHandled && hooks.eventsHandled();
}

void runFrame(Frame& f, const ViewerHooks& hooks) {
  Clock& clock = clockOf(f);
  takePicture(f);
  collectSaves(f);
  const uint32_t now = clock.ticks();
  if (f.pacer.due(now)) {
    Overlay o = overlayOf(f, now);
    const int blends = f.pacer.blendsDue(now);
    // A look that finds the same texts and no blend owed draws nothing.
    const bool draw = blends > 0 || f.pacer.asked() || o != f.shown;
    if (draw) {
      drawGuarded(f, blends, o);
      SDL_Flip(f.view.screen);
      f.shown = o;
    }
    // "PAUSE", "ERROR" (with its reason) and the notice alone change only
    // with a key or a wake-up from the fetcher; a message runs out and the
    // dots grow by time.
    const bool lasting =
        (o.status.empty() || o.status == "PAUSE" || o.status == "ERROR") && f.failed.empty();
    f.pacer.frameDone(now, draw ? blends : 0, !o.empty(), lasting);
  }
  const Uint32 wait = f.hooksBusy ? 0 : f.pacer.untilDue(clock.ticks());
  if (f.events && f.events->blocks()) {
    // Asleep until the next frame is due, unless an event or a wake-up (the
    // fetcher: a new picture, a request begun, a failure; a save done) comes
    // first; a wake-up has the loop look at once.
    const int also = hooks.connection ? hooks.connection() : -1;
    if (wait && f.events->wait(wait, also)) f.pacer.look();
  } else if (wait) {
    SDL_Delay(wait < FramePacer::kSlice ? wait : FramePacer::kSlice);
  }
  handleEvents(f, hooks);
}

namespace {

// SDL video and SDL_ttf for the length of the program, and the view's own
// surfaces and font: whichever way runViewer leaves, they go in one place.
struct SdlLifetime {
  SdlLifetime() { startSdl(); }
  ~SdlLifetime() {
    if (view.font) TTF_CloseFont(view.font);
    if (view.small) TTF_CloseFont(view.small);
    closeWindow(view);
    TTF_Quit();
    SDL_Quit();
  }
  SdlLifetime(const SdlLifetime&) = delete;
  SdlLifetime& operator=(const SdlLifetime&) = delete;

  View view;
};

// The font `fontname` at its two sizes into `view`.
void openFonts(View& view, const std::string& fontname) {
  consoleLine(fontname + ": loading font");
  view.font = TTF_OpenFont(fontname.c_str(), kFontSize);
  if (!view.font) throw StartError(fontname + ": load failed", StartError::Cause::font);
  if (!coversJapanese(view.font)) {
    consoleLine(noJapaneseLine(fontname));
    view.notice = noJapaneseNotice();  // for a user who has no console
  }
  view.small = TTF_OpenFont(fontname.c_str(), kReasonSize);  // without it, no reason line
}

}  // namespace

int runViewer(const Options& opts, const ViewerHooks& hooks) {
  std::string problem = prepareVideo();
  if (!problem.empty()) throw StartError(problem);
  // Chosen before SDL starts: the listing shuts fontconfig down when it is
  // done (FcFini), which aborts the program if a library that SDL loads
  // holds fontconfig's caches by then (on Wayland, libdecor's plugins, which
  // draw the window's frame through cairo and pango).
  // Its lines wait until the window is open, so that a display that does not
  // answer still gives one line alone.
  std::vector<std::string> fontLines;
  const std::string fontname =
      getFontname([&fontLines](std::string_view line) { fontLines.emplace_back(line); });
  if (fontname.empty()) {
    for (const std::string& line : fontLines) consoleLine(line);
    throw StartError("font not found", StartError::Cause::font);
  }
  // Before the window: it is destroyed after the window has closed, and
  // only then waits for a save under way (saver.h).
  Saver saver;
  SdlLifetime sdl;
  View& view = sdl.view;
  view.full = opts.fullScreen;
  SurfacePtr icon = loadIcon(windowIconPng());
  setIconBeforeOpening(icon.get());
  openWindow(view);
  setIconProperty(icon.get());
  icon.reset();
  watchWindow();
  keepScreenAwake(true);  // the slideshow plays; p lets the screen blank (keys.cc)
  // The slideshow takes no mouse input: pointer motion would only fill SDL's queue.
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  // The font failures end the program before any fetcher exists.
  for (const std::string& line : fontLines) consoleLine(line);
  openFonts(view, fontname);

  {
    // Before the fetcher, so that it outlives the fetcher's thread, which wakes it.
    EventWait events;
    Serif serif(sdlClock(), opts.host, opts.port);
    serif.setInterval(opts.interval * 1000);
    serif.setChangeHook([&events] { events.wake(); });
    serif.start();
    saver.setDoneHook([&events] { events.wake(); });
    wakeOnQuit(events.wakeUp());
    Frame f{view, serif};
    f.opts = opts;
    f.events = &events;
    f.saver = &saver;
    const int settle = framesToSettle(view.dpy->format, kBlendAlpha);
    if (settle >= 0) f.pacer = FramePacer(settle);
    // Woken by the fetcher, the loop need not look for it by itself.
    if (events.blocks()) f.pacer.setIdleLook(kIdleWait);
    while (!f.done) runFrame(f, hooks);
    saver.setDoneHook(nullptr);
    wakeOnQuit(nullptr);
    f.im.reset();
    serif.end();
    serif.wait();
  }
  keepScreenAwake(false);
  if (hooks.shutdown) hooks.shutdown();
  return 0;
}

}  // namespace orvane
