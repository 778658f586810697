// The window icon. SDL 1.2 hands the icon set before the window opens to the
// window manager's hints (WM_HINTS); desktops read the _NET_WM_ICON property
// instead, which SDL 1.2 does not set, so on X11 the program puts it on the
// window itself once the window is open. Display thread.
#ifndef ORVANE_VIEWER_ICON_H_
#define ORVANE_VIEWER_ICON_H_

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace orvane {

// The icon's file: `prefix`/share/icons/hicolor/64x64/apps/orvane.png when it
// exists (the installed program: `prefix` is the folder above the program's),
// else the source tree's data/icons/64/orvane.png when it exists (a build
// tree's program), else empty.
std::string iconFile(const std::string& prefix);

// The folder above the one the running program lies in; empty when the system
// does not tell (only Linux does, through /proc/self/exe).
std::string programPrefix();

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, FreeSurface>;

// `file` loaded with SDL_image, or null when `file` is empty or does not load.
SurfacePtr loadIcon(const std::string& file);

// The _NET_WM_ICON values for `icon`: width, height, then one 0xAARRGGBB value
// per pixel, row by row from the top left.
std::vector<unsigned long> netWmIcon(SDL_Surface* icon);

// Gives `icon` (may be null: nothing) to SDL for the window to come. Needs SDL
// video started, before the window opens.
void setIconBeforeOpening(SDL_Surface* icon);

// Puts `icon` (may be null: nothing) into the open window's _NET_WM_ICON, on
// X11; nothing under another video driver.
void setIconProperty(SDL_Surface* icon);

}  // namespace orvane

#endif  // ORVANE_VIEWER_ICON_H_
