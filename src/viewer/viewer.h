// The display thread: window and back buffer, the frame loop and its events.
//
// How a frame moves: take the fetcher's current picture (Frame::im); inside
// one guard, draw it centred with its title into the back buffer, blend the
// back buffer onto the display surface (it carries per-surface alpha 30, so a
// new picture fades in over some frames) and draw the status text on top in
// red; present. Frames come every 100 ms; between them the loop handles every
// pending event (keys through the table in keys.h) and looks for a new
// picture every few milliseconds, and a new picture, a key or an uncovered
// window has a frame drawn at once. Once the fade has converged and no status
// text shows, a frame is left out: nothing on screen would change (pacer.h).
// Everything here runs on the display thread.
#ifndef ORVANE_VIEWER_VIEWER_H_
#define ORVANE_VIEWER_VIEWER_H_

#include <SDL.h>
#include <SDL_ttf.h>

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

  SDL_Surface* dpy = nullptr;  // the display surface; replaced by every full-screen toggle
  SDL_Surface* scr = nullptr;  // back buffer: display format, alpha 30; owned, lives to the end
  TTF_Font* font = nullptr;    // owned, lives to the end
  // The same face smaller, for the reason under ERROR; owned; may be null.
  TTF_Font* small = nullptr;
  // A standing word for the user, drawn small where ERROR's reason goes
  // while no reason is shown: a font without Japanese says how to get one.
  std::string notice;
  bool full = false;
  // The call that (re)opens the window; a test puts a failing one here.
  SDL_Surface* (*setVideoMode)(int w, int h, int bpp, Uint32 flags) = SDL_SetVideoMode;
};

// Extension points of the loop for platform modules (the X11 clipboard).
struct ViewerHooks {
  // Called on the display thread for each SDL_SYSWMEVENT the loop takes (a
  // module that wants them enables them with SDL_EventState).
  std::function<void(const SDL_Event&)> sysWmEvent;
  // Called on the display thread after each frame's events have all been
  // taken (the X11 clipboard answers the requests its filter kept).
  std::function<void()> eventsHandled;
  // Called once after the fetcher has ended, before SDL_ttf and SDL shut down.
  std::function<void()> shutdown;
};

// A failure that keeps the program from starting (no display, no SDL video,
// no window, no font): its text is the console line, and the program ends
// with exit code 1.
class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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

// Opens the 800 x 600 x 32 window (full screen when s.full is set), makes the
// back buffer (black, alpha 30) and sets the caption. Throws StartError
// "cannot open a window: <SDL's error>" or "cannot make the back buffer:
// <SDL's error>". Needs SDL video started; the caller frees s.scr.
void openWindow(View& s);

// Switches between window and full view. When SDL cannot make the new
// mode it prints a line and restores the previous one; when even that fails
// it throws std::runtime_error, since the loop cannot go on without a display.
void toggleFullScreen(View& s, const Console& console = consoleLine);

// Where a picture goes in the back buffer: centred, halves truncated toward
// zero, so larger pictures get negative offsets.
SDL_Rect placePicture(const SDL_Surface* scr, const SDL_Surface* pic);

// One frame's drawing (see the top of this file); `im` may be null, leaving the
// back buffer as it was. While the status is "ERROR", the fetcher's reason
// for it, cut to the window's width, stands above it in the lower left in
// the small font, drawn like the status onto the display surface, so it
// fades with it. Throws std::runtime_error naming the picture when it
// has no surface, right after the back buffer has been filled black.
void drawFrame(View& s, Serif& serif, const Image* im);

// drawFrame inside the frame's guard: an error is printed as one line and the
// frame goes on. The same error as the last frame's is not printed again
// (f.drawError), so a picture that cannot be drawn gives one line, not one a frame.
void drawGuarded(Frame& f);

// Takes events until the queue is empty: the close button, a window
// destroyed from outside (X11) and quit keys set f.done, key presses go
// through the key table and have the next frame drawn at once (as an
// uncovered window, SDL_VIDEOEXPOSE, has), SDL_SYSWMEVENT goes to the hook;
// then calls the hooks' eventsHandled.
void handleEvents(Frame& f, const ViewerHooks& hooks);

// One pass of the loop: get (a new picture has a frame drawn at once); when a
// frame is due and has something to draw, guarded drawing and present; a wait
// until the next frame, at most FramePacer::kSlice ms; events.
void runFrame(Frame& f, const ViewerHooks& hooks);

}  // namespace orvane

#endif  // ORVANE_VIEWER_VIEWER_H_
