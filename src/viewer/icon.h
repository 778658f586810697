// The window icon. SDL 1.2 hands the icon set before the window opens to the
// window manager's hints (WM_HINTS); desktops read the _NET_WM_ICON property
// instead, which SDL 1.2 does not set, so on X11 the program puts it on the
// window itself once the window is open. Display thread.
#ifndef ORVANE_VIEWER_ICON_H_
#define ORVANE_VIEWER_ICON_H_

#include <SDL.h>

#include <memory>
#include <string_view>
#include <vector>

namespace orvane {

// The window icon's PNG file (data/icons/64/orvane.png), compiled into the
// program: it needs no file at run time, wherever it is installed.
std::string_view windowIconPng();

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, FreeSurface>;

// `png` decoded with SDL_image, or null when it does not decode.
SurfacePtr loadIcon(std::string_view png);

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
