// One frame's drawing on an 800 x 600 back buffer with SDL's dummy video
// driver, as the frames of a fade draw it (the target, black with the picture
// centred, is made at a picture's first frame; then each frame a blend step,
// the copy to the display, title and status), against copying three
// frames' bytes with memcpy in the same run: from and to the same buffers each
// time (hot: they stay in the caches, as the frame's own surfaces do) and
// from and to a different set each time, out of sets larger than the
// last-level cache together (cold). Goal: under 4 times the copy.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "compare.h"
#include "slideshow/image.h"
#include "slideshow/serif.h"
#include "viewer/sdl_clock.h"
#include "viewer/viewer.h"

namespace orvane {

namespace {

const char kFont[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// A decoded GIF is an 8-bit palettised surface; speech bubbles are a few hundred pixels.
SDL_Surface* gifLikePicture(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 8, 0, 0, 0, 0);
  SDL_Color pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = {Uint8(i), Uint8(255 - i), Uint8(i / 2), 0};
  SDL_SetColors(s, pal, 0, 256);
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = Uint8((x ^ y) & 0xff);
  SDL_UnlockSurface(s);
  return s;
}

void BM_Frame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) < 0 || TTF_Init() < 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  View view;
  try {
    openWindow(view);
  } catch (const StartError& e) {
    state.SkipWithError(e.what());
    SDL_Quit();
    return;
  }
  if (!(view.font = TTF_OpenFont(kFont, 30))) {
    state.SkipWithError("no window or no font");
    SDL_Quit();
    return;
  }
  {
    Serif serif(sdlClock());
    serif.flipStop();  // status "PAUSE" in every frame
    ImagePtr im = makeImage("今日のひとこと - a speech bubble", "/images/cache/a/b/c.gif");
    im->surf = gifLikePicture(400, 300);
    for (auto _ : state) drawFrame(view, serif, im.get());
  }
  TTF_CloseFont(view.font);
  SDL_FreeSurface(view.scr);
  SDL_FreeSurface(view.pic);
  TTF_Quit();
  SDL_Quit();
}

void BM_CopyThreeFrames(benchmark::State& state) {
  const size_t frame = 800 * 600 * 4;
  std::vector<char> from(3 * frame, 1), to(3 * frame);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void BM_CopyThreeFramesCold(benchmark::State& state) {
  const size_t frame = 800 * 600 * 4, sets = 24;  // 138 MB each way
  std::vector<char> from(sets * 3 * frame, 1), to(sets * 3 * frame);
  size_t set = 0;
  for (auto _ : state) {
    std::memcpy(to.data() + set * 3 * frame, from.data() + set * 3 * frame, 3 * frame);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    set = (set + 1) % sets;
  }
}

}  // namespace

BENCHMARK(BM_Frame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyThreeFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyThreeFramesCold)->UseRealTime()->Unit(benchmark::kMillisecond);
// "frame" is the name this comparison has always had: against the hot copies.
ORVANE_COMPARE("frame", "BM_Frame/real_time", "BM_CopyThreeFrames/real_time", "<= 4");
ORVANE_COMPARE("frame vs hot copies", "BM_Frame/real_time", "BM_CopyThreeFrames/real_time", "<= 4");
ORVANE_COMPARE("frame vs cold copies", "BM_Frame/real_time", "BM_CopyThreeFramesCold/real_time",
               "<= 4");

}  // namespace orvane
