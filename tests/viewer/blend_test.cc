// blendOnto against SDL_BlitSurface itself: the same bytes, every time.
#include "viewer/blend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace orvane {

namespace {

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

constexpr Uint32 kR = 0x00ff0000, kG = 0x0000ff00, kB = 0x000000ff;

Surface make(int w, int h, int bpp = 32, Uint32 r = kR, Uint32 g = kG, Uint32 b = kB,
             Uint32 a = 0) {
  Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bpp, r, g, b, a));
  if (!s) ADD_FAILURE() << SDL_GetError();
  return s;
}

Uint32& at(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

// Every byte random, the unused fourth one too: SDL must ignore it in the
// source.
void fillRandom(SDL_Surface* s, std::mt19937& rng) {
  auto* p = static_cast<Uint8*>(s->pixels);
  for (int i = 0; i < s->pitch * s->h; ++i) p[i] = static_cast<Uint8>(rng());
}

Surface copyOf(SDL_Surface* s) {
  Surface c(SDL_ConvertSurface(s, s->format, SDL_SWSURFACE));
  if (!c) ADD_FAILURE() << SDL_GetError();
  return c;
}

// The bits of a pixel that hold its colour. The unused fourth byte of a
// 32-bit pixel is not: classic SDL writes it, SDL2 (under sdl12-compat) leaves
// it as it was; nothing shows it.
Uint32 colourBits(const SDL_PixelFormat* f) {
  const Uint32 bits = f->Rmask | f->Gmask | f->Bmask | f->Amask;
  return f->BytesPerPixel == 4 ? bits : bits & ((1u << (8 * f->BytesPerPixel)) - 1);
}

Uint32 pixelAt(const Uint8* row, int x, int bytes) {
  Uint32 v = 0;
  std::memcpy(&v, row + x * bytes, size_t(bytes));
  return v;
}

// Blends `src` onto two copies of `dst`, once by SDL and once by blendOnto,
// and checks that both calls return the same and leave the same colours.
void expectSameAsSdl(SDL_Surface* src, SDL_Surface* dst, const std::string& what) {
  Surface bySdl = copyOf(dst), byUs = copyOf(dst);
  ASSERT_TRUE(bySdl && byUs);
  SDL_SetClipRect(bySdl.get(), &dst->clip_rect);
  SDL_SetClipRect(byUs.get(), &dst->clip_rect);
  EXPECT_EQ(blendOnto(src, byUs.get()), SDL_BlitSurface(src, nullptr, bySdl.get(), nullptr))
      << what;
  const int bytes = dst->format->BytesPerPixel;
  const Uint32 bits = colourBits(dst->format);
  for (int y = 0; y < dst->h && !::testing::Test::HasFailure(); ++y) {
    const Uint8* a = static_cast<const Uint8*>(bySdl->pixels) + y * bySdl->pitch;
    const Uint8* b = static_cast<const Uint8*>(byUs->pixels) + y * byUs->pitch;
    for (int x = 0; x < dst->w; ++x) {
      Uint32 va = pixelAt(a, x, bytes) & bits, vb = pixelAt(b, x, bytes) & bits;
      if (va == vb) continue;
      ADD_FAILURE() << what << ": first difference at (" << x << ", " << y << "): SDL " << std::hex
                    << va << ", blendOnto " << vb;
      break;
    }
  }
}

class BlendTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }
  std::mt19937 rng{20240611};
};

// Each channel on its own through every (source, destination) byte pair, for
// every alpha SDL blends with (128 has a routine of its own there); the other
// channels random, so anything leaking between channels or neighbours shows.
TEST_F(BlendTest, EveryBytePairEveryChannelEveryAlpha) {
  // 256 wide goes through the four-pixel steps only; 3 wide one pixel at a
  // time, SDL's own arithmetic, so a few alphas do (its many rows are slow).
  const std::vector<int> some = {0, 1, 30, 127, 128, 129, 254};
  std::vector<int> all;
  for (int alpha = 0; alpha < 255; ++alpha) all.push_back(alpha);
  for (int w : {256, 3}) {
    int h = (65536 + w - 1) / w;
    Surface src = make(w, h), dst = make(w, h);
    for (int shift : {0, 8, 16}) {
      fillRandom(src.get(), rng);
      fillRandom(dst.get(), rng);
      for (int i = 0; i < w * h; ++i) {
        Uint32 m = 0xffu << shift;
        Uint32& s = at(src.get(), i % w, i / w);
        Uint32& d = at(dst.get(), i % w, i / w);
        s = (s & ~m) | Uint32(i & 0xff) << shift;
        d = (d & ~m) | Uint32((i >> 8) & 0xff) << shift;
      }
      for (int alpha : w == 3 ? some : all) {
        SDL_SetAlpha(src.get(), SDL_SRCALPHA, Uint8(alpha));
        expectSameAsSdl(src.get(), dst.get(),
                        "width " + std::to_string(w) + ", shift " + std::to_string(shift) +
                            ", alpha " + std::to_string(alpha));
        if (HasFailure()) return;
      }
    }
  }
}

// Whole frames, and widths that leave one to three pixels after the last
// group of four.
TEST_F(BlendTest, RandomSurfacesOfManySizes) {
  struct Case {
    int w, h;
    Uint8 alpha;
  } cases[] = {
      {800, 600, 30}, {800, 600, 1}, {800, 600, 128}, {800, 600, 200}, {801, 600, 30}, {799, 3, 77},
      {1, 1, 30},     {2, 1, 30},    {3, 2, 254},     {9, 4, 30},      {15, 3, 128},   {17, 5, 30},
  };
  for (const Case& c : cases) {
    Surface src = make(c.w, c.h), dst = make(c.w, c.h);
    fillRandom(src.get(), rng);
    fillRandom(dst.get(), rng);
    SDL_SetAlpha(src.get(), SDL_SRCALPHA | SDL_RLEACCEL, c.alpha);
    expectSameAsSdl(
        src.get(), dst.get(),
        std::to_string(c.w) + "x" + std::to_string(c.h) + " alpha " + std::to_string(c.alpha));
  }
}

// What the viewer does: a back buffer in display format onto the display.
TEST_F(BlendTest, BackBufferOntoDisplay) {
  SDL_Surface* dpy = SDL_SetVideoMode(800, 600, 32, 0);
  ASSERT_TRUE(dpy) << SDL_GetError();
  Surface tmp = make(800, 600);
  Surface scr(SDL_DisplayFormat(tmp.get()));
  ASSERT_TRUE(scr);
  fillRandom(scr.get(), rng);
  SDL_SetAlpha(scr.get(), SDL_SRCALPHA | SDL_RLEACCEL, 30);
  Surface before = copyOf(dpy);
  fillRandom(before.get(), rng);
  SDL_BlitSurface(before.get(), nullptr, dpy, nullptr);
  Surface expected = copyOf(dpy);
  SDL_BlitSurface(scr.get(), nullptr, expected.get(), nullptr);
  ASSERT_EQ(blendOnto(scr.get(), dpy), 0);
  const Uint32 bits = colourBits(dpy->format);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      ASSERT_EQ(at(dpy, x, y) & bits, at(expected.get(), x, y) & bits) << "at " << x << ", " << y;
}

// The fade's frame count: after framesToSettle blends of the back buffer onto
// the display a further one changes no pixel, whatever both held (random
// bytes; black onto white and white onto black, the longest ways); one blend
// fewer leaves the longest way unfinished.
TEST_F(BlendTest, FramesToSettleIsWhereTheFadeStops) {
  SDL_Surface* dpy = SDL_SetVideoMode(800, 600, 32, 0);
  ASSERT_TRUE(dpy) << SDL_GetError();
  const int n = framesToSettle(dpy->format, 30);
  ASSERT_GT(n, 0);
  Surface tmp = make(800, 600);
  Surface scr(SDL_DisplayFormat(tmp.get()));
  ASSERT_TRUE(scr);
  SDL_SetAlpha(scr.get(), SDL_SRCALPHA | SDL_RLEACCEL, 30);
  auto fillBoth = [&](int kind) {  // 0: random; 1: white onto black; 2: black onto white
    if (kind == 0) {
      SDL_LockSurface(scr.get());
      fillRandom(scr.get(), rng);
      SDL_UnlockSurface(scr.get());
      fillRandom(dpy, rng);
      return;
    }
    const Uint8 v = kind == 1 ? 255 : 0;
    SDL_FillRect(scr.get(), nullptr, SDL_MapRGB(scr->format, v, v, v));
    SDL_FillRect(dpy, nullptr, SDL_MapRGB(dpy->format, 255 - v, 255 - v, 255 - v));
  };
  auto changes = [&] {
    Surface before = copyOf(dpy);
    EXPECT_EQ(blendOnto(scr.get(), dpy), 0);
    for (int y = 0; y < 600; ++y)
      if (std::memcmp(static_cast<Uint8*>(dpy->pixels) + y * dpy->pitch,
                      static_cast<Uint8*>(before->pixels) + y * before->pitch, 800 * 4))
        return true;
    return false;
  };
  bool longestUnfinished = false;
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    fillBoth(kind);
    for (int i = 0; i < n - 1; ++i) changes();
    const bool last = changes();
    longestUnfinished = longestUnfinished || last;
    EXPECT_FALSE(changes());
  }
  EXPECT_TRUE(longestUnfinished);
}

// Source and destination of different sizes, and clip rectangles that start
// and end on odd columns or lie outside.
TEST_F(BlendTest, ClippedLikeSdl) {
  struct Case {
    int sw, sh, dw, dh;
    SDL_Rect clip;
  } cases[] = {
      {800, 600, 800, 600, {101, 7, 333, 200}}, {800, 600, 800, 600, {0, 0, 1, 1}},
      {40, 30, 100, 80, {0, 0, 100, 80}},       {100, 80, 41, 33, {0, 0, 41, 33}},
      {100, 80, 100, 80, {37, 11, 200, 200}},   {100, 80, 100, 80, {99, 79, 1, 1}},
      {100, 80, 100, 80, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Surface src = make(c.sw, c.sh), dst = make(c.dw, c.dh);
    fillRandom(src.get(), rng);
    fillRandom(dst.get(), rng);
    SDL_SetAlpha(src.get(), SDL_SRCALPHA, 30);
    SDL_Rect clip = c.clip;
    SDL_SetClipRect(dst.get(), &clip);
    expectSameAsSdl(src.get(), dst.get(),
                    "clip " + std::to_string(c.clip.x) + "," + std::to_string(c.clip.y) + " " +
                        std::to_string(c.clip.w) + "x" + std::to_string(c.clip.h));
  }
}

// Cases outside the fast path still give SDL's result, since they are SDL's.
TEST_F(BlendTest, OtherFormatsAndModesGoToSdl) {
  struct Case {
    const char* what;
    int srcBpp;
    Uint32 srcR, srcB, srcA;
    int dstBpp;
    Uint32 dstR, dstG, dstB;
    Uint32 flags;
    Uint8 alpha;
  } cases[] = {
      {"16-bit destination", 32, kR, kB, 0, 16, 0xf800, 0x07e0, 0x001f, SDL_SRCALPHA, 30},
      {"swapped red and blue", 32, kR, kB, 0, 32, kB, kG, kR, SDL_SRCALPHA, 30},
      {"24-bit source", 24, kR, kB, 0, 32, kR, kG, kB, SDL_SRCALPHA, 30},
      {"per-pixel alpha", 32, kR, kB, 0xff000000, 32, kR, kG, kB, SDL_SRCALPHA, 30},
      {"opaque", 32, kR, kB, 0, 32, kR, kG, kB, SDL_SRCALPHA, 255},
      {"no alpha", 32, kR, kB, 0, 32, kR, kG, kB, 0, 30},
  };
  for (const Case& c : cases) {
    Surface src = make(101, 13, c.srcBpp, c.srcR, kG, c.srcB, c.srcA);
    Surface dst = make(101, 13, c.dstBpp, c.dstR, c.dstG, c.dstB);
    fillRandom(src.get(), rng);
    fillRandom(dst.get(), rng);
    SDL_SetAlpha(src.get(), c.flags, c.alpha);
    expectSameAsSdl(src.get(), dst.get(), c.what);
  }
  Surface src = make(101, 13), dst = make(101, 13);
  fillRandom(src.get(), rng);
  fillRandom(dst.get(), rng);
  SDL_SetAlpha(src.get(), SDL_SRCALPHA, 30);
  SDL_SetColorKey(src.get(), SDL_SRCCOLORKEY, at(src.get(), 5, 5));
  expectSameAsSdl(src.get(), dst.get(), "colour key");
}

// blendOnto locks what SDL requires locked (the back buffer is RLE-encoded)
// and leaves nothing locked behind: both surfaces then take SDL's own blit,
// which refuses a locked surface under classic SDL and SDL2 alike.
TEST_F(BlendTest, LeavesNothingLocked) {
  Surface src = make(8, 8), dst = make(8, 8);
  fillRandom(src.get(), rng);
  fillRandom(dst.get(), rng);
  SDL_SetAlpha(src.get(), SDL_SRCALPHA | SDL_RLEACCEL, 30);
  expectSameAsSdl(src.get(), dst.get(), "RLE source");
  ASSERT_EQ(blendOnto(src.get(), dst.get()), 0);
  EXPECT_EQ(SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr), 0) << SDL_GetError();
  EXPECT_EQ(SDL_BlitSurface(dst.get(), nullptr, src.get(), nullptr), 0) << SDL_GetError();
}

}  // namespace

}  // namespace orvane
