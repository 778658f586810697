// Drawing one line of text, and what a font can draw.
#ifndef ORVANE_VIEWER_RENDER_H_
#define ORVANE_VIEWER_RENDER_H_

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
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

// The longest start of `txt`, cut between characters, that render() draws
// in `f` within `width` pixels; empty when not even the first character fits.
std::string fitText(TTF_Font* f, std::string_view txt, int width);

// Whether `font` draws Japanese: its character map has hiragana A (U+3042),
// katakana A (U+30A2) or the kanji for day (U+65E5). The font is still used
// when it has none; the titles' Japanese then shows as empty boxes.
bool coversJapanese(TTF_Font* font);

// The console line for a chosen font that does not, saying how this system
// gets one (platform/fontfile.h, japaneseFontHint): "<path>: this font has no
// Japanese characters, titles may show as boxes (install fonts-ipafont-gothic
// or fonts-noto-cjk)" on Linux.
std::string noJapaneseLine(const std::string& fontname);

// The same for the window, without the path: "no Japanese font, titles may
// show as boxes: <hint>".
std::string noJapaneseNotice();

}  // namespace orvane

#endif  // ORVANE_VIEWER_RENDER_H_
