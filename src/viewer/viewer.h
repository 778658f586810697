// The display thread: window and back buffer, the frame loop and its events.
//
// How a frame moves: take the fetcher's current picture (Frame::im); inside
// one guard, when the fade owes blend steps (pacer.h: about ten a second from
// the moment the picture became current, whatever else draws frames), draw
// the picture centred into the back buffer and blend that (it carries
// per-surface alpha 30) onto the picture surface as many times; then copy the
// picture surface to the display and draw over it, at full strength, the
// title in white and the status text in red, with a small reason line above
// it; present. The texts are never blended into the picture, so a status that
// changes leaves no trace of the one before. Between frames the loop sleeps
// until an event or the fetcher wakes it; a new picture, a key or an
// uncovered window has a frame drawn at once, and a frame is drawn only when
// something on it changes. Everything here runs on the display thread.
#ifndef ORVANE_VIEWER_VIEWER_H_
#define ORVANE_VIEWER_VIEWER_H_

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/console.h"
#include "viewer/frame.h"
#include "viewer/options.h"

namespace orvane {

class Serif;
struct Image;

// The window and what is drawn into it. Display thread only.
struct View {
  static constexpr int kWidth = 800, kHeight = 600, kDepth = 32;

  // The display surface as SDL gives it, presented with SDL_Flip; replaced by
  // every full-screen toggle. In full screen it has the desktop's size.
  SDL_Surface* screen = nullptr;
  // The 800 x 600 area of `screen` that frames are drawn into: `screen`
  // itself in a window; in full screen a surface over its centre, owned,
  // sharing its pixels. Replaced with `screen`.
  SDL_Surface* dpy = nullptr;
  SDL_Surface* scr = nullptr;  // back buffer: display format, alpha 30; owned, lives to the end
  // The serial of the picture `scr` holds, black round it, as every blend
  // step of that picture wants it; 0: none.
  std::uint64_t composed = 0;
  // The picture as the fade has it, nothing drawn over it: display format,
  // no alpha; owned, lives to the end.
  SDL_Surface* pic = nullptr;
  TTF_Font* font = nullptr;  // owned, lives to the end
  // The same face smaller, for the reason under ERROR; owned; may be null.
  TTF_Font* small = nullptr;
  // A standing word for the user, drawn small where ERROR's reason goes
  // while no reason is shown: a font without Japanese says how to get one.
  std::string notice;
  bool full = false;
  int desktopW = 0, desktopH = 0;  // the desktop's size before the window opened; 0: unknown
};

// Extension points of the loop for platform modules (the X11 clipboard).
struct ViewerHooks {
  // Called on the display thread for each SDL_SYSWMEVENT the loop takes (a
  // module that wants them enables them with SDL_EventState).
  std::function<void(const SDL_Event&)> sysWmEvent;
  // Called on the display thread after each frame's events have all been
  // taken (the X11 clipboard answers a batch of the requests its filter
  // kept); returns whether work is left, which has the loop go on at once.
  std::function<bool()> eventsHandled;
  // A descriptor whose input should end the loop's wait (the X11
  // clipboard's own connection), or -1; asked before each wait.
  std::function<int()> connection;
  // Called once after the fetcher has ended, before SDL_ttf and SDL shut down.
  std::function<void()> shutdown;
};

// A failure that keeps the program from starting (no display, no SDL video,
// no window, no font): its text is the console line, and the program ends
// with exit code 1.
class StartError : public std::runtime_error {
 public:
  // What the user can do about it differs: install a font, or see to the
  // display.
  enum class Cause { display, font };
  explicit StartError(const std::string& text, Cause cause = Cause::display)
      : std::runtime_error(text), cause_(cause) {}
  Cause cause() const { return cause_; }

 private:
  Cause cause_;
};

// The whole program on the display thread: start-up, frame loop, shutdown,
// as `opts` asks (window or full screen, interval, service, save folder).
// Returns 0 after a quit. Throws StartError when there is no display to open
// (platform/desktop.h: prepareVideo's text), SDL video or SDL_ttf does not start (startSdl's
// texts), the window or the back buffer cannot be made (openWindow's
// texts) or no font opens ("font not found", "<path>: load failed"); SDL is
// shut down again by then.
int runViewer(const Options& opts = {}, const ViewerHooks& hooks = {});

// Starts SDL video, then SDL_ttf (a test gives its own SDL_ttf start through
// start_seam.h). Throws StartError with videoStartFailure's text
// (desktop.h: "cannot open a window: X display :9: <SDL's error>" under
// the driver chosen for the user, else "cannot start SDL video: <SDL's
// error>"), or "cannot start SDL_ttf: <its reason>" (TTF_GetError) with SDL
// shut down again. The caller shuts both down at the end.
void startSdl();

// Opens the 800 x 600 x 32 window (full screen when s.full is set: the
// frame in the middle of the desktop-sized screen, the pointer hidden), makes
// the back buffer (black, alpha 30) and the picture surface (black) and sets
// the caption. Throws StartError "cannot open a window: <SDL's error>" or
// "cannot make the back buffer: <SDL's error>". Needs SDL video started;
// closeWindow frees what it made.
void openWindow(View& s);

// Frees the back buffer, the picture surface and the full screen's centre
// area; before SDL_Quit.
void closeWindow(View& s);

// Switches between window and full view. When SDL cannot make the new
// mode it prints a line and restores the previous one; when even that fails
// it throws std::runtime_error, since the loop cannot go on without a display.
void toggleFullScreen(View& s, const Console& console = consoleLine);

// Where a picture goes in the back buffer: centred, halves truncated toward
// zero, so larger pictures get negative offsets.
SDL_Rect placePicture(const SDL_Surface* scr, const SDL_Surface* pic);

// One frame's drawing (see the top of this file). When `blends` > 0: `im`
// centred into the back buffer (null: the back buffer as it was), then
// blended `blends` times onto s.pic. Always: s.pic onto the display, and over
// it im's title in white at the upper left, o.status in red at the lower
// right and o.reason above it at the lower left in the small font (none
// without one), cut to the window's width. Throws std::runtime_error naming
// the picture when it has no surface, after the back buffer has been filled
// black when it was to be blended; nothing reaches the display then.
void drawFrame(View& s, const Image* im, int blends, const Overlay& o);

// drawFrame with one blend and the fetcher's overlay: its status, and its
// reason while the status is "ERROR".
void drawFrame(View& s, Serif& serif, const Image* im);

// What the frame at `now` shows over the picture: the fetcher's status; as
// the reason, the failed key action's text while it lasts (Frame::failed,
// cleared once run out), else the fetcher's reason while the status is "ERROR".
Overlay overlayOf(Frame& f, uint32_t now);

// drawFrame inside the frame's guard: an error is printed as one line and the
// frame goes on. The same error as the last frame's is not printed again
// (f.drawError), so a picture that cannot be drawn gives one line, not one a frame.
void drawGuarded(Frame& f, int blends, const Overlay& o);

// Takes the fetcher's current picture into f.im; another one than before
// starts its fade (FramePacer::newPicture).
void takePicture(Frame& f);

// Takes events until the queue is empty: the close button, a window
// destroyed from outside (X11), a quit signal (platform/signals.h) and quit
// keys set f.done, key presses go
// through the key table and have the next frame drawn at once (as an
// uncovered window, SDL_VIDEOEXPOSE, has), SDL_SYSWMEVENT goes to the hook;
// then calls the hooks' eventsHandled.
void handleEvents(Frame& f, const ViewerHooks& hooks);

// One pass of the loop: takePicture (a new picture has a frame drawn at once);
// when a frame is due and has something to draw (pacer.h), guarded drawing
// and present; a wait until the next frame, at most FramePacer::kSlice ms
// where events cannot end it; events. Time is the frame's clock (clockOf).
void runFrame(Frame& f, const ViewerHooks& hooks);

}  // namespace orvane

#endif  // ORVANE_VIEWER_VIEWER_H_
