#include "viewer/render.h"

#include <string>

#include "base/utf8.h"
#include "platform/fontfile.h"

namespace orvane {

namespace {

// What SDL_ttf 2.0 can take safely: it decodes UTF-8 without checking, so a
// character cut at the end makes it read past the text's terminating NUL; it
// keeps 16 bits of a character above U+FFFF; and it takes U+FFFE for a
// byte-order mark that swaps the bytes of the rest. Each byte that starts no
// valid sequence and each such character becomes U+FFFD. Titles may hold any
// byte; SDL_ttf stops at the first NUL, as before.
std::string ttfText(std::string_view txt) {
  std::string out;
  out.reserve(txt.size());
  forEachCodePoint(txt, [&](const CodePoint& c) {
    if (c.valid && c.cp <= 0xffff && c.cp != 0xfffe)
      out.append(c.bytes);
    else
      out += "\xef\xbf\xbd";
  });
  return out;
}

int textWidth(TTF_Font* f, std::string_view txt) {
  int w = 0;
  if (TTF_SizeUTF8(f, ttfText(txt).c_str(), &w, nullptr) != 0) return 0;
  return w;
}

}  // namespace

void render(TTF_Font* f, SDL_Surface* s, std::string_view txt, int x, int y, int r, int g, int b) {
  SDL_Rect dr = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
  SDL_Color fg = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 0};
  const std::string text = ttfText(txt);
  SDL_Surface* t = TTF_RenderUTF8_Blended(f, text.c_str(), fg);
  SDL_BlitSurface(t, nullptr, s, &dr);
  SDL_FreeSurface(t);
}

std::string fitText(TTF_Font* f, std::string_view txt, int width) {
  // No glyph is narrower than a pixel: more characters than pixels never fit.
  txt = txt.substr(0, utf8Prefix(txt, static_cast<std::size_t>(width > 0 ? width : 0) * 4));
  if (textWidth(f, txt) <= width) return std::string(txt);
  // Binary search over the cuts between characters: the width grows with the length.
  std::size_t lo = 0, hi = txt.size();  // lo fits, hi does not
  while (true) {
    std::size_t mid = utf8Prefix(txt, lo + (hi - lo) / 2);
    if (mid <= lo) {
      // The next cut after lo: one character further.
      std::size_t i = lo;
      char32_t cp;
      if (!decodeUtf8(txt, i, cp)) ++i;
      mid = i;
      if (mid >= hi) break;
    }
    if (textWidth(f, txt.substr(0, mid)) <= width)
      lo = mid;
    else
      hi = mid;
  }
  return std::string(txt.substr(0, lo));
}

bool coversJapanese(TTF_Font* font) {
  for (Uint16 ch : {0x3042, 0x30a2, 0x65e5})
    if (TTF_GlyphIsProvided(font, ch)) return true;
  return false;
}

std::string noJapaneseLine(const std::string& fontname) {
  return fontname + ": this font has no Japanese characters, titles may show as boxes (" +
         japaneseFontHint() + ")";
}

std::string noJapaneseNotice() {
  return "no Japanese font, titles may show as boxes: " + japaneseFontHint();
}

}  // namespace orvane
