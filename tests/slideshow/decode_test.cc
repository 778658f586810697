#include "slideshow/decode.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/error_text.h"
#include "support/tiny_gif.h"

namespace {

const std::string& gif = tinyGif();

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr decode(const std::string& mem) { return SurfacePtr(mem2surf(mem), &SDL_FreeSurface); }

SDL_Color colourAt(const SDL_Surface* s, int x, int y) {
  const Uint8 index = static_cast<const Uint8*>(s->pixels)[y * s->pitch + x];
  return s->format->palette->colors[index];
}

TEST(Mem2surf, DecodesAGif) {
  SurfacePtr s = decode(gif);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 3);
  EXPECT_EQ(s->h, 2);
  ASSERT_EQ(s->format->BitsPerPixel, 8);
  SDL_Color tl = colourAt(s.get(), 0, 0), br = colourAt(s.get(), 2, 1);
  EXPECT_EQ((tl.r << 16) | (tl.g << 8) | tl.b, 0x0000ff);
  EXPECT_EQ((br.r << 16) | (br.g << 8) | br.b, 0xff0000);
}

TEST(Mem2surf, EmptyDataIsAnError) {
  EXPECT_EQ(errorOf([] { mem2surf(""); }), "mem2surf: no picture data");
}

TEST(Mem2surf, BytesThatAreNoGifGiveNull) {
  const struct {
    const char* name;
    std::string mem;
  } cases[] = {
      {"an error page", "<html><body><h1>404 Not Found</h1></body></html>"},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"a GIF cut after its screen descriptor", gif.substr(0, 13)},
      {"the signature alone", "GIF89a"},
      {"one byte", "G"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.mem), nullptr);
  }
}

}  // namespace
