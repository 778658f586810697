// The frame's fade-in: the back buffer, carrying per-surface alpha, blended
// onto the display surface.
//
// Why this exists: SDL 1.2's blitter for 32-bit surfaces with per-surface
// alpha is scalar C in the Debian build and took about three quarters of a
// frame. Its result, for every channel, is d + floor((s - d) * alpha / 256)
// (it packs two channels in a word, but no borrow ever crosses between them;
// its alpha-128 shortcut, the average rounded down, is the same value), and
// the fourth byte is written as 0xff (SDL2, under sdl12-compat, leaves it:
// the colours are the same). blendOnto computes exactly that with
// SSE2, four pixels per step: the same pixels at a fraction of the cost.
#ifndef ORVANE_VIEWER_BLEND_H_
#define ORVANE_VIEWER_BLEND_H_

#include <SDL.h>

namespace orvane {

// Does what SDL_BlitSurface(src, nullptr, dst, nullptr) does, with the same
// result and return value: src at (0, 0) of dst, clipped to dst's clip
// rectangle. The fast path covers a src with per-surface alpha (SDL_SRCALPHA,
// alpha below 255, no colour key, no alpha channel) onto a dst of the same
// 32-bit RGB layout, both in system memory; anything else goes to
// SDL_BlitSurface. Locks and unlocks the surfaces where SDL requires it;
// neither may be locked by the caller. Same thread rules as SDL's video calls.
int blendOnto(SDL_Surface* src, SDL_Surface* dst);

// How many blends with per-surface `alpha` of one surface onto another, both
// in `format` (32-bit RGB), it takes until a further blend changes no pixel,
// whatever the two held at first: found by blending, through blendOnto, a
// small surface of the channels' extremes onto one of the opposite ones until
// nothing changes. The fade then has converged; it stops 8 levels short of a
// brighter target, and reaches a darker one exactly. Returns -1 when the
// surfaces cannot be made.
int framesToSettle(const SDL_PixelFormat* format, Uint8 alpha);

}  // namespace orvane

#endif  // ORVANE_VIEWER_BLEND_H_
