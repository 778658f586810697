// libFuzzer target for the decoding path of a downloaded picture: the block
// walk, then SDL_image's GIF loader, then SDL's blit of the 8-bit picture onto
// a 32-bit back buffer, as the frame loop draws it. SDL is not initialised, as
// on the fetcher thread before the window exists: neither needs a subsystem.
//
// scripts/fuzz builds it against SDL and SDL_image compiled from source with
// the sanitizers (scripts/fuzz-deps), so a fault inside them is seen. With
// ORVANE_FUZZ_GIF_WINDOWS it also runs the GIF loader as orvane.exe has it
// (with the fixes made to it after 1.2.12) on every file the walk lets
// through; mem2surf runs the one Linux systems have.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "slideshow/decode.h"
#include "slideshow/gif_check.h"

#ifdef ORVANE_FUZZ_GIF_WINDOWS
extern "C" SDL_Surface* IMG_LoadGIF_RW_windows(SDL_RWops* src);
#endif

namespace {

// The frame loop's back buffer and the picture blitted centred on it, cut
// where it is larger.
void draw(SDL_Surface* pic) {
  static SDL_Surface* const back =
      SDL_CreateRGBSurface(0, 800, 600, 32, 0xff0000, 0x00ff00, 0x0000ff, 0);
  if (!back) __builtin_trap();
  SDL_FillRect(back, nullptr, 0);
  SDL_Rect dr = {};
  dr.x = static_cast<Sint16>((back->w - pic->w) / 2);
  dr.y = static_cast<Sint16>((back->h - pic->h) / 2);
  SDL_BlitSurface(pic, nullptr, back, &dr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;  // libFuzzer calls this by its C name, outside the namespace
  if (size == 0) return 0;
  const std::string_view mem(reinterpret_cast<const char*>(data), size);
  const GifCheck check = checkGif(mem);
  SDL_Surface* s = mem2surf(mem);
  if (s) {
    // Only what the walk let through is decoded, and never beyond the bounds.
    if (!check.decodable || s->w < 1 || s->h < 1 ||
        static_cast<std::uint32_t>(s->w) > kMaxPictureSide ||
        static_cast<std::uint32_t>(s->h) > kMaxPictureSide)
      __builtin_trap();
    draw(s);
    SDL_FreeSurface(s);
  }
#ifdef ORVANE_FUZZ_GIF_WINDOWS
  if (check.decodable) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (SDL_Surface* w = IMG_LoadGIF_RW_windows(rw)) {
      draw(w);
      SDL_FreeSurface(w);
    }
    SDL_FreeRW(rw);
  }
#endif
  return 0;
}
