#include "viewer/icon.h"

#include <SDL_image.h>

#include "platform/desktop.h"

namespace orvane {

// The bytes of data/icons/64/orvane.png, in a file that cmake/embed.cmake makes.
extern const unsigned char windowIconBytes[];
extern const std::size_t windowIconBytesSize;

std::string_view windowIconPng() {
  return {reinterpret_cast<const char*>(windowIconBytes), windowIconBytesSize};
}

SurfacePtr loadIcon(std::string_view png) {
  if (png.empty()) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  return SurfacePtr(rw ? IMG_Load_RW(rw, 1) : nullptr);  // 1: frees rw
}

std::vector<unsigned long> netWmIcon(SDL_Surface* icon) {
  SDL_PixelFormat argb = {};
  argb.BitsPerPixel = 32;
  argb.BytesPerPixel = 4;
  argb.Amask = 0xff000000u;
  argb.Rmask = 0x00ff0000u;
  argb.Gmask = 0x0000ff00u;
  argb.Bmask = 0x000000ffu;
  argb.Ashift = 24;
  argb.Rshift = 16;
  argb.Gshift = 8;
  argb.alpha = SDL_ALPHA_OPAQUE;
  SurfacePtr s(SDL_ConvertSurface(icon, &argb, SDL_SWSURFACE));
  if (!s) return {};
  std::vector<unsigned long> v = {static_cast<unsigned long>(s->w),
                                  static_cast<unsigned long>(s->h)};
  SDL_LockSurface(s.get());
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    v.insert(v.end(), row, row + s->w);
  }
  SDL_UnlockSurface(s.get());
  return v;
}

void setIconBeforeOpening(SDL_Surface* icon) {
  if (icon) SDL_WM_SetIcon(icon, nullptr);  // SDL keeps its own copy
}

void setIconProperty(SDL_Surface* icon) {
  if (icon) setWindowIcon(netWmIcon(icon));
}

}  // namespace orvane
