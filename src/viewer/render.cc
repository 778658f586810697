#include "viewer/render.h"

#include <string>

void render(TTF_Font* f, SDL_Surface* s, std::string_view txt, int x, int y, int r, int g, int b) {
  SDL_Rect dr = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
  SDL_Color fg = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 0};
  // Titles may hold any byte; SDL_ttf stops at the first NUL of its copy.
  std::string text(txt);
  SDL_Surface* t = TTF_RenderUTF8_Blended(f, text.c_str(), fg);
  SDL_BlitSurface(t, nullptr, s, &dr);
  SDL_FreeSurface(t);
}
