// The desktop below SDL's window, one file per system chosen by the build:
// desktop_x11.cc (Linux: X11, and Wayland through sdl12-compat) and
// desktop_win.cc (Windows). It picks the video driver SDL may use, knows the
// window as the desktop sees it (the icon property, a destruction from
// outside, the clipboard the window holds) and keeps the screen awake.
//
// SDL 1.2 comes in two layouts on X11: classic SDL draws into a child of the
// window that the window manager manages (SDL_GetWMInfo's `window` inside
// `wmwindow`); sdl12-compat draws into the named top-level window itself,
// and its 1.2.60 leaves `wmwindow` 0. desktop_x11.cc alone reads
// SDL_GetWMInfo and takes the top-level window from either.
//
// All of it on the display thread, unless said otherwise.
#ifndef ORVANE_PLATFORM_DESKTOP_H_
#define ORVANE_PLATFORM_DESKTOP_H_

#include <string>
#include <vector>

union SDL_Event;

namespace orvane {

class Clipboard;

// The environment a video driver is chosen from (null: unset) and the SDL
// loaded, as SDL_VERSIONNUM of SDL_Linked_Version().
struct VideoEnv {
  const char* videoDriver = nullptr;
  const char* display = nullptr;         // DISPLAY
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
  const char* runtimeDir = nullptr;      // XDG_RUNTIME_DIR, where its socket is
  int linkedSdl = 0;
};

// What SDL is to use: `driver` for SDL_VIDEODRIVER (empty: leave it as it
// is), or `problem`, the reason no window can open. On Linux: the user's
// SDL_VIDEODRIVER as it is; else x11 with DISPLAY set; else wayland with
// WAYLAND_DISPLAY set when the SDL loaded draws there (sdl12-compat, 1.2.50
// on) and its socket can be found (XDG_RUNTIME_DIR set, or the name a path);
// never SDL's fallback to the terminal or the frame buffer. Elsewhere SDL's
// own choice (windib, directx).
struct VideoChoice {
  std::string driver;
  std::string problem;
};
VideoChoice chooseVideoDriver(const VideoEnv& env);

// Before SDL_Init: chooses as above from the process's environment and puts
// the choice into SDL_VIDEODRIVER, with the window class and application id
// "orvane" (so that the desktop matches the window to orvane.desktop) where
// the user set none. A Wayland display whose socket is not there is a
// problem too, found before libwayland would print its own complaint.
// Returns the problem, or empty. Needs no SDL started.
std::string prepareVideo();

// The text of SDL_Init's failure under the driver prepareVideo chose:
// "cannot open a window: X display :9: <why>" (the display named), or
// "cannot start SDL video: <why>" when the user named the driver.
std::string videoStartFailure(const std::string& why);

// After every SDL_SetVideoMode: learns SDL's windows, watches them for a
// destruction from outside (x11_window.h) and has SDL pass on the X events
// the program needs, filtered before SDL's queue. Nothing under other drivers.
void watchWindow();

// The descriptor of the X display connection SDL's video talks over, for a
// wait on it beside a wake-up (viewer/event_wait.h); -1 under any other
// driver (SDL's dummy driver, Windows), where there is none to wait on.
int displayDescriptor();

// Whether every event of SDL's video comes from the display thread's window
// messages, which SDL_PumpEvents takes all, so that a wait for the next
// message (WakeUp::waitWithMessages) is a wait for the next event: Windows
// under SDL's windib driver. Not under directx (its keys come through
// DirectInput) nor anywhere else.
bool displayMessages();

// Whether the window was destroyed from outside. Any thread.
bool windowGone();

// For each SDL_SYSWMEVENT the loop takes: whether it tells of the window's
// destruction.
bool windowDestroyedBy(const SDL_Event& ev);

// Puts `netWmIcon` (width, height, 0xAARRGGBB values) into the top-level
// window's _NET_WM_ICON on X11; nothing elsewhere or when it is empty.
void setWindowIcon(const std::vector<unsigned long>& netWmIcon);

// The clipboard of the c key, made on the first call once the window is
// open: the X11 selection held by the top-level window, the compositor's
// clipboard through SDL2 on Wayland, the Windows clipboard; where none can be
// had, one whose put() fails with the reason. Lives until closeClipboard().
Clipboard& systemClipboard();

// After each frame's events: the X11 clipboard answers a batch of the
// requests it took. Returns whether requests are left for the next call.
bool serveClipboard();

// The descriptor of the X11 clipboard's own display connection, on which
// other programs' requests come: the frame loop's wait ends when it has
// input. -1: none (no clipboard yet, or not X11's).
int clipboardConnection();

// Once, before SDL shuts down: answers one more batch and forgets the rest
// (under a flood, the quit comes first), hands the text to the desktop's
// clipboard manager (X11), then closes the clipboard.
void closeClipboard();

// Keeps the screen from blanking (screen saver, display power management)
// while `awake`; lets it blank again otherwise. Starts awake once the window
// is open (the slideshow plays). X11: the screen-saver extension's suspend;
// Wayland: SDL2's idle inhibit; Windows: SetThreadExecutionState.
void keepScreenAwake(bool awake);

}  // namespace orvane

#endif  // ORVANE_PLATFORM_DESKTOP_H_
