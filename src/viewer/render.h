// Drawing one line of text.
#ifndef ORVANE_VIEWER_RENDER_H_
#define ORVANE_VIEWER_RENDER_H_

#include <SDL.h>
#include <SDL_ttf.h>

#include <string_view>

namespace orvane {

// Draws `txt` (UTF-8, one line, antialiased and blended by its own alpha) onto
// `s` with its top-left corner at (x, y), in the colour (r, g, b). SDL cuts off
// what falls outside `s`. Any bytes are safe: what SDL_ttf 2.0 cannot decode
// safely or show (a byte that starts no valid UTF-8 sequence, a character
// above U+FFFF, U+FFFE) is drawn as U+FFFD, and the text ends at its first
// NUL. When SDL_ttf gives no surface (empty text, a rendering failure)
// nothing is drawn and nothing is reported.
void render(TTF_Font* f, SDL_Surface* s, std::string_view txt, int x, int y, int r, int g, int b);

}  // namespace orvane

#endif  // ORVANE_VIEWER_RENDER_H_
