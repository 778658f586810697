// Decoding a downloaded picture held in memory.
#ifndef ORVANE_SLIDESHOW_DECODE_H_
#define ORVANE_SLIDESHOW_DECODE_H_

#include <string>
#include <string_view>

struct SDL_Surface;

namespace orvane {

// Decodes the GIF file in `mem` into a new surface, which the caller owns
// and frees with SDL_FreeSurface. Only GIF is recognised. Returns null when
// the bytes are not a GIF that checkGif (gif_check.h) finds decodable (an
// error page, a cut-off file, a picture too large) or when the decoder turns
// them down: no input makes it crash or hang. When checkGif refuses the
// picture for its size, `why` (if given) receives its text ("picture of
// 16384 x 16 pixels is too large to show"); else it is left empty. Throws
// std::runtime_error ("mem2surf: no picture data") when `mem` is empty.
// Needs no SDL subsystem. Call it from one thread only (the fetcher's):
// SDL_image's GIF decoder keeps its state in globals.
SDL_Surface* mem2surf(std::string_view mem, std::string* why = nullptr);

}  // namespace orvane

#endif  // ORVANE_SLIDESHOW_DECODE_H_
