// libFuzzer target for the decoding path of a downloaded picture: the block
// walk, then SDL_image. SDL is not initialised, as on the fetcher thread
// before the window exists: the decoder needs no subsystem.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "slideshow/decode.h"
#include "slideshow/gif_check.h"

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
    SDL_FreeSurface(s);
  }
  return 0;
}
