// A window closed from outside on X11: `xdotool windowclose`, a window
// manager's kill that destroys the window. X reports every later request on
// the dead window as a BadWindow or BadDrawable error, and Xlib's default
// handler prints "X Error of failed request" and exits with status 1.
//
// The program learns of it from the window's DestroyNotify event, passed to
// noteDestroyed() (in full screen SDL draws into another window, so nothing
// else fails), or from the errors: watchX11Errors() installs an error handler
// before SDL starts, so that SDL's own (classic SDL's, SDL2's) passes on to it
// and SDL2 puts it back at SDL_Quit. A BadWindow or BadDrawable error about
// one of the program's own windows marks them gone and is otherwise ignored,
// so that the program can end as after its close button, and the requests its
// shutdown still makes on the dead window pass quietly: SDL2 destroys it again
// in SDL_Quit, and asks it for its parent, then uses the None it was given.
// Every other error goes to Xlib's handler. The handler stays for the rest of
// the process.
#ifndef ORVANE_PLATFORM_X11_WINDOW_H_
#define ORVANE_PLATFORM_X11_WINDOW_H_

#include <X11/Xlib.h>

#include <initializer_list>

namespace orvane {

// Installs the error handler (once; later calls do nothing). Call before
// the library that opens the display installs its own.
void watchX11Errors();

// Watches `windows` (0 entries are skipped; at most four), on whichever
// connection the errors come; a second call replaces the windows watched.
// Installs the handler if watchX11Errors() has not. Call on the thread that
// uses the display.
void watchOwnWindows(std::initializer_list<Window> windows);

// Marks the windows gone when `ev` is the DestroyNotify of a watched one;
// returns whether it was.
bool noteDestroyed(const XEvent& ev);

// Whether a DestroyNotify or an error has shown one of the watched windows
// destroyed. Any thread.
bool ownWindowGone();

}  // namespace orvane

#endif  // ORVANE_PLATFORM_X11_WINDOW_H_
