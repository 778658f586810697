#include "viewer/blend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane {

namespace {

constexpr uint32_t kOpaque = 0xff000000u;

// SDL's own arithmetic: red and blue in one word, green alone, all in
// wrapping 32-bit unsigned arithmetic (no signed shifts).
inline uint32_t blendOne(uint32_t s, uint32_t d, uint32_t a) {
  uint32_t rb = ((d & 0xff00ffu) + (((s & 0xff00ffu) - (d & 0xff00ffu)) * a >> 8)) & 0xff00ffu;
  uint32_t g = ((d & 0xff00u) + (((s & 0xff00u) - (d & 0xff00u)) * a >> 8)) & 0xff00u;
  return rb | g | kOpaque;
}

#if defined(__SSE2__)
// Four pixels, each byte in a 16-bit lane. (s - d) * a may not fit in 16
// signed bits, but only the low 8 bits of floor(product / 256) count once it
// is added to d modulo 256, and those are bits 8-15 of the product's low 16
// bits: what _mm_mullo_epi16 keeps.
inline void blendFour(const uint32_t* s, uint32_t* d, __m128i a16) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
  __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  __m128i lo =
      _mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(vs, zero), _mm_unpacklo_epi8(vd, zero)), a16);
  __m128i hi =
      _mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(vs, zero), _mm_unpackhi_epi8(vd, zero)), a16);
  __m128i step = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_add_epi8(vd, step), opaque));
}
#endif

void blendRow(const uint32_t* s, uint32_t* d, int w, uint32_t a) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i a16 = _mm_set1_epi16(static_cast<short>(a));
  for (; x + 4 <= w; x += 4) blendFour(s + x, d + x, a16);
#endif
  for (; x < w; ++x) d[x] = blendOne(s[x], d[x], a);
}

// The case SDL hands to its 32-bit RGB per-surface alpha blitter.
bool fastCase(const SDL_Surface* src, const SDL_Surface* dst) {
  const SDL_PixelFormat* sf = src->format;
  const SDL_PixelFormat* df = dst->format;
  return (src->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY | SDL_RLEACCEL | SDL_HWSURFACE)) ==
             SDL_SRCALPHA &&
         !(dst->flags & SDL_HWSURFACE) && sf->Amask == 0 && sf->alpha != SDL_ALPHA_OPAQUE &&
         sf->BytesPerPixel == 4 && df->BytesPerPixel == 4 && sf->Rmask == df->Rmask &&
         sf->Gmask == df->Gmask && sf->Bmask == df->Bmask &&
         (sf->Rmask | sf->Gmask | sf->Bmask) == 0x00ffffffu;
}

}  // namespace

int blendOnto(SDL_Surface* src, SDL_Surface* dst) {
  // A surface the caller locked is SDL's to judge: classic SDL refuses it with
  // its own error text (sdl12-compat keeps the lock where this cannot see it).
  if (!src || !dst || src->locked || dst->locked || !fastCase(src, dst))
    return SDL_BlitSurface(src, nullptr, dst, nullptr);

  // src's whole area at (0, 0), cut to dst's clip rectangle, as SDL cuts it.
  const SDL_Rect& clip = dst->clip_rect;
  int x0 = std::max(0, int(clip.x)), y0 = std::max(0, int(clip.y));
  int x1 = std::min(src->w, clip.x + int(clip.w)), y1 = std::min(src->h, clip.y + int(clip.h));
  if (x1 <= x0 || y1 <= y0) return 0;

  bool lockSrc = SDL_MUSTLOCK(src), lockDst = SDL_MUSTLOCK(dst);
  if (lockSrc && SDL_LockSurface(src) < 0) return -1;
  if (lockDst && SDL_LockSurface(dst) < 0) {
    if (lockSrc) SDL_UnlockSurface(src);
    return -1;
  }
  const uint32_t a = src->format->alpha;
  for (int y = y0; y < y1; ++y) {
    const auto* s =
        reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
    auto* d = reinterpret_cast<uint32_t*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
    blendRow(s + x0, d + x0, x1 - x0, a);
  }
  if (lockDst) SDL_UnlockSurface(dst);
  if (lockSrc) SDL_UnlockSurface(src);
  return 0;
}

int framesToSettle(const SDL_PixelFormat* format, Uint8 alpha) {
  constexpr int kW = 8, kH = 2;  // the second row's pixels: the first's opposites
  auto make = [&](bool bright) {
    SDL_Surface* s =
        SDL_CreateRGBSurface(0, kW, kH, 32, format->Rmask, format->Gmask, format->Bmask, 0);
    if (!s) return s;
    for (int y = 0; y < kH; ++y) {
      const Uint8 v = (y == 0) == bright ? 255 : 0;
      SDL_Rect row = {0, static_cast<Sint16>(y), kW, 1};
      SDL_FillRect(s, &row, SDL_MapRGB(s->format, v, v, v));
    }
    return s;
  };
  SDL_Surface* src = make(true);
  SDL_Surface* dst = make(false);
  int frames = -1;
  if (src && dst && SDL_SetAlpha(src, SDL_SRCALPHA, alpha) == 0) {
    std::vector<Uint8> before(static_cast<std::size_t>(dst->pitch) * kH);
    for (frames = 0; frames < 1000; ++frames) {
      SDL_LockSurface(dst);
      std::memcpy(before.data(), dst->pixels, before.size());
      SDL_UnlockSurface(dst);
      if (blendOnto(src, dst) != 0) {
        frames = -1;
        break;
      }
      SDL_LockSurface(dst);
      const bool same = std::memcmp(before.data(), dst->pixels, before.size()) == 0;
      SDL_UnlockSurface(dst);
      if (same) break;
    }
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
  return frames;
}

}  // namespace orvane
