#include "slideshow/decode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "slideshow/gif_check.h"
#include "slideshow/video_mode.h"

namespace orvane {

SDL_Surface* mem2surf(std::string_view mem, std::string* why) {
  if (mem.empty()) throw std::runtime_error("mem2surf: no picture data");
  if (why) why->clear();
  // SDL's readers take an int length; nothing that large is a picture.
  if (mem.size() > INT_MAX) return nullptr;
  // SDL_image would crash or hang on it (see gif_check.h).
  GifCheck check = checkGif(mem);
  if (!check.decodable) {
    if (why) *why = std::move(check.why);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(mem.data(), static_cast<int>(mem.size()));
  if (!rw) return nullptr;
  SDL_Surface* s;
  {
    std::lock_guard<std::mutex> lock(videoModeMutex());  // the new surface consults the display's
    s = IMG_LoadGIF_RW(rw);
  }
  // SDL_RWclose, not SDL_FreeRW: under sdl12-compat the reader wraps one of
  // SDL2's own, which only the close frees.
  SDL_RWclose(rw);
  return s;
}

}  // namespace orvane
