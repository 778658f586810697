// The frame's drawing, keys and events on SDL's dummy video driver: real
// surfaces and real blending, no window.
#include "viewer/viewer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/config.h"
#include "platform/signals.h"
#include "slideshow/image.h"
#include "support/error_text.h"
#include "support/fake_clock.h"
#include "support/test_serif.h"
#include "viewer/blend.h"
#include "viewer/keys.h"
#include "viewer/render.h"
#include "viewer/start_seam.h"
#include "viewer/video_mode_seam.h"

namespace orvane {

namespace {

const char kFont[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct Rgb {
  Uint8 r, g, b;
};

Rgb pixel(SDL_Surface* s, int x, int y) {
  SDL_LockSurface(s);  // the back buffer is RLE-encoded after a blit
  Uint32 v = static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x];
  SDL_UnlockSurface(s);
  Rgb c;
  SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
  return c;
}

// Counts the pixels in [x0, x1) x [y0, y1) for which `pred` holds.
template <class Pred>
int count(SDL_Surface* s, int x0, int y0, int x1, int y1, Pred pred) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += pred(pixel(s, x, y));
  return n;
}

bool white(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }
bool red(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }

SDL_Surface* solid(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 32, 0xff0000, 0xff00, 0xff, 0);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
  return s;
}

void fill(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b) {
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
}

class ViewerTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0);
    ASSERT_NO_THROW(openWindow(view));
    SDL_ShowCursor(0);  // the dummy driver's software cursor sits at the top left
    view.font = TTF_OpenFont(kFont, 30);
    ASSERT_NE(view.font, nullptr) << kFont << ": " << TTF_GetError();
    view.small = TTF_OpenFont(kFont, 16);
    ASSERT_NE(view.small, nullptr) << kFont << ": " << TTF_GetError();
    clock.set(10000);
  }
  void TearDown() override {
    if (view.font) TTF_CloseFont(view.font);
    if (view.small) TTF_CloseFont(view.small);
    closeWindow(view);
    useVideoMode(nullptr);
    TTF_Quit();
    SDL_Quit();
  }

  Frame frame() {
    Frame f{view, serif};
    f.console = [this](std::string_view line) { lines.emplace_back(line); };
    return f;
  }

  // The next request fails with `text` (a pass once the back-off is over).
  void failWith(const std::string& text) {
    serif.answer = [text](const std::string&) -> HttpResponse { throw std::runtime_error(text); };
    clock.advance(30000);
    serif.pass();
  }
  // The next request is answered, by a list page and its picture.
  void answerWithAPicture() {
    serif.answer = [](const std::string& p) {
      return responseOf("HTTP/1.1 200 OK\r\n\r\n" +
                        (p.compare(0, 10, "/seriflist") == 0
                             ? "<img alt=\"t - Hatena Serif\" src=\"http://" +
                                   std::string(serviceHost) + "/images/cache/t.gif\">"
                             : std::string("GIF89a")));
    };
    clock.advance(30000);
    serif.pass();
  }

  View view;
  FakeClock clock;
  TestSerif serif{clock, serviceHost, servicePort, [](std::string_view) {}};
  std::vector<std::string> lines;
};

TEST_F(ViewerTest, WindowAndBackBuffer) {
  EXPECT_EQ(view.dpy->w, 800);
  EXPECT_EQ(view.dpy->h, 600);
  EXPECT_EQ(view.scr->w, 800);
  EXPECT_EQ(view.scr->h, 600);
  EXPECT_EQ(view.scr->format->alpha, 30);
  EXPECT_TRUE(view.scr->flags & SDL_SRCALPHA);
  EXPECT_EQ(view.scr->format->BitsPerPixel, view.dpy->format->BitsPerPixel);
  char* caption = nullptr;
  SDL_WM_GetCaption(&caption, nullptr);
  EXPECT_STREQ(caption, "orvane");
}

TEST_F(ViewerTest, PicturesAreCentredWithTruncatingHalves) {
  struct {
    int w, h, x, y;
  } cases[] = {
      {800, 600, 0, 0}, {801, 601, 0, 0},    {803, 603, -1, -1},     {799, 599, 0, 0},
      {797, 597, 1, 1}, {100, 50, 350, 275}, {1000, 700, -100, -50}, {2000, 1601, -600, -500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    SDL_Surface* pic = SDL_CreateRGBSurface(0, c.w, c.h, 32, 0, 0, 0, 0);
    SDL_Rect dr = placePicture(view.scr, pic);
    EXPECT_EQ(dr.x, c.x);
    EXPECT_EQ(dr.y, c.y);
    SDL_FreeSurface(pic);
  }
}

TEST_F(ViewerTest, WiderPictureIsCutOnTheLeft) {
  // Column 0 green, the rest blue: at x 0 the green column shows, at x -1 it is cut off.
  for (int w : {801, 803}) {
    SCOPED_TRACE(w);
    ImagePtr im = makeImage("", "/images/cache/wide.gif");
    im->surf = solid(w, 600, 0, 0, 255);
    SDL_Rect col = {0, 0, 1, 600};
    SDL_FillRect(im->surf, &col, SDL_MapRGB(im->surf->format, 0, 255, 0));
    drawFrame(view, serif, im.get());
    Rgb c = pixel(view.scr, 0, 300);
    EXPECT_EQ(c.g, w == 801 ? 255 : 0);
    EXPECT_EQ(c.b, w == 801 ? 0 : 255);
  }
}

// The fade's target is made once a picture; the next picture, even one that
// takes the freed one's place in memory, gets its own.
TEST_F(ViewerTest, EachPictureGetsATargetOfItsOwn) {
  for (Rgb want : {Rgb{0, 0, 255}, Rgb{255, 0, 0}, Rgb{0, 255, 0}}) {
    ImagePtr im = makeImage("", "/images/cache/c.gif");
    im->surf = solid(200, 100, want.r, want.g, want.b);
    for (int i = 0; i < 2; ++i) drawFrame(view, im.get(), 1, Overlay{});
    const Rgb c = pixel(view.scr, 400, 300), edge = pixel(view.scr, 100, 300);
    EXPECT_EQ(c.r, want.r);
    EXPECT_EQ(c.g, want.g);
    EXPECT_EQ(c.b, want.b);
    EXPECT_EQ(edge.r + edge.g + edge.b, 0);
  }
}

TEST_F(ViewerTest, ThePictureBlendsTheTitleAndStatusStandOverIt) {
  ImagePtr im = makeImage("タイトル Title", "/images/cache/t.gif");
  im->surf = solid(10, 10, 255, 255, 255);
  serif.flipStop();  // status "PAUSE"
  drawFrame(view, serif, im.get());

  // The picture, in the back buffer and blended at alpha 30 into the picture
  // surface: faint after one frame.
  EXPECT_TRUE(white(pixel(view.scr, 400, 300)));
  EXPECT_GT(pixel(view.pic, 400, 300).r, 20);
  EXPECT_LT(pixel(view.pic, 400, 300).r, 40);
  EXPECT_EQ(pixel(view.dpy, 400, 300).r, pixel(view.pic, 400, 300).r);
  // The title at full strength at (15, 15), on the display only.
  EXPECT_GT(count(view.dpy, 15, 15, 400, 60, white), 50);
  EXPECT_EQ(count(view.dpy, 0, 0, 800, 15, white), 0);
  EXPECT_EQ(count(view.dpy, 0, 60, 390, 600, white), 0);
  EXPECT_EQ(count(view.scr, 0, 0, 800, 290, white), 0);
  EXPECT_EQ(count(view.pic, 0, 0, 800, 600, [](Rgb c) { return c.r > 40; }), 0);
  // The status, full red on the display at (600, 555), nowhere else.
  EXPECT_GT(count(view.dpy, 600, 555, 800, 600, red), 50);
  EXPECT_EQ(count(view.dpy, 0, 0, 800, 555, red), 0);
  EXPECT_EQ(count(view.dpy, 0, 0, 600, 600, red), 0);
  EXPECT_EQ(count(view.scr, 0, 0, 800, 600, red), 0);
  EXPECT_EQ(count(view.pic, 0, 0, 800, 600, red), 0);
}

// Statuses that follow each other quickly ("9 Sec/Pic", "8 Sec/Pic") leave
// no trace of the one before: the texts are never blended into the picture.
TEST_F(ViewerTest, AStatusGoneLeavesNoTrace) {
  ImagePtr im = makeImage("", "/images/cache/t.gif");
  im->surf = solid(800, 600, 0, 0, 255);
  for (int i = 0; i < 3; ++i) drawFrame(view, im.get(), 1, Overlay{"9 Sec/Pic", ""});
  drawFrame(view, im.get(), 0, Overlay{"8 Sec/Pic", ""});
  SDL_Surface* want = SDL_DisplayFormat(view.dpy);
  drawFrame(view, im.get(), 0, Overlay{});
  EXPECT_EQ(count(view.dpy, 0, 0, 800, 600, [](Rgb c) { return c.r > 0; }), 0);
  // The same picture with only the second status, as if the first had never been.
  Overlay eight{"8 Sec/Pic", ""};
  drawFrame(view, im.get(), 0, eight);
  EXPECT_EQ(count(view.dpy, 0, 0, 800, 600,
                  [&, x = 0, y = 0](Rgb c) mutable {
                    Rgb w = pixel(want, x, y);
                    if (++x == 800) x = 0, ++y;
                    return c.r != w.r || c.g != w.g || c.b != w.b;
                  }),
            0);
  SDL_FreeSurface(want);
  // Frames that blend nothing leave the picture as it was.
  EXPECT_EQ(pixel(view.pic, 400, 300).b, pixel(view.dpy, 400, 300).b);
}

// A font without Japanese still draws the title: the Latin letters, and
// boxes for the rest.
TEST_F(ViewerTest, AFontWithoutJapaneseStillDrawsTheTitle) {
  TTF_Font* dejavu = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 30);
  ASSERT_NE(dejavu, nullptr) << TTF_GetError();
  std::swap(view.font, dejavu);
  ImagePtr im = makeImage("\xe3\x82\xbf\xe3\x82\xa4\xe3\x83\x88\xe3\x83\xab", "/t.gif");
  im->surf = solid(10, 10, 0, 0, 0);
  drawFrame(view, serif, im.get());
  EXPECT_GT(count(view.dpy, 15, 15, 400, 60, white), 50);
  std::swap(view.font, dejavu);
  TTF_CloseFont(dejavu);
}

// A notice (no Japanese font) stands where ERROR's reason goes, with no
// status shown; ERROR's reason takes its place while it lasts.
TEST_F(ViewerTest, ANoticeStandsInTheReasonLineUntilAReasonTakesIt) {
  const int top = 555 - TTF_FontLineSkip(view.small);
  view.notice = noJapaneseNotice();
  fill(view.dpy, 0, 0, 0);
  drawFrame(view, serif, nullptr);
  ASSERT_EQ(serif.status(), "");
  EXPECT_GT(count(view.dpy, 15, top, 400, 555, red), 100);
  EXPECT_EQ(count(view.dpy, 0, 0, 800, top, red), 0);
  EXPECT_EQ(count(view.scr, 0, 0, 800, 600, red), 0);

  // ERROR's reason, a short one, in its place: nothing of the notice past it.
  failWith("x");
  fill(view.dpy, 0, 0, 0);
  drawFrame(view, serif, nullptr);
  EXPECT_GT(count(view.dpy, 15, top, 40, 555, red), 5);
  EXPECT_EQ(count(view.dpy, 60, top, 800, 555, red), 0);
  view.notice.clear();
}

// While the status is "ERROR" its reason stands in the lower left, above the
// status line, cut to the window's width; it goes with the status.
TEST_F(ViewerTest, TheReasonBehindErrorStandsInTheLowerLeftAndGoesWithIt) {
  const int top = 555 - TTF_FontLineSkip(view.small);
  failWith("unable to connect to 127.0.0.1:80: Connection refused (111)");
  ASSERT_EQ(serif.status(), "ERROR");
  fill(view.dpy, 0, 0, 0);
  drawFrame(view, serif, nullptr);
  EXPECT_GT(count(view.dpy, 15, top, 400, 555, red), 100);
  EXPECT_EQ(count(view.dpy, 0, 0, 800, top, red), 0);
  EXPECT_EQ(count(view.dpy, 0, top, 15, 555, red), 0);
  EXPECT_EQ(count(view.scr, 0, 0, 800, 600, red), 0);  // on the display only, like the status
  EXPECT_EQ(count(view.pic, 0, 0, 800, 600, red), 0);

  // A reason wider than the window stops at its right margin.
  failWith(std::string(300, 'W'));
  fill(view.dpy, 0, 0, 0);
  drawFrame(view, serif, nullptr);
  EXPECT_GT(count(view.dpy, 700, top, 785, 555, red), 50);
  EXPECT_EQ(count(view.dpy, 785, top, 800, 555, red), 0);

  // Not with any other status, and gone with "ERROR".
  serif.flipStop();
  drawFrame(view, serif, nullptr);
  EXPECT_EQ(count(view.dpy, 0, top, 600, 555, red), 0);
  serif.flipStop();
  drawFrame(view, serif, nullptr);
  answerWithAPicture();
  ASSERT_EQ(serif.status(), "");
  drawFrame(view, serif, nullptr);
  EXPECT_EQ(count(view.dpy, 0, 0, 800, 600, [](Rgb c) { return c.r > 0; }), 0);
}

// A failed key's text stands where ERROR's reason does, for kFailureTime
// after the failure, whatever the status meanwhile.
TEST_F(ViewerTest, AFailedKeysReasonStaysAFewSeconds) {
  failWith("unable to connect");  // "ERROR" from here on
  Frame f = frame();
  f.clock = &clock;
  showFailure(f, "Save failed", "save/x.gif: Read-only file system");
  EXPECT_EQ(lines, std::vector<std::string>{"save/x.gif: Read-only file system"});
  const uint32_t t0 = clock.ticks();
  EXPECT_TRUE(overlayOf(f, t0) == (Overlay{"Save failed", "save/x.gif: Read-only file system"}));
  const int top = 555 - TTF_FontLineSkip(view.small);
  drawFrame(view, nullptr, 0, overlayOf(f, t0));
  EXPECT_GT(count(view.dpy, 15, top, 400, 555, red), 100);

  clock.set(t0 + kFailureTime - 1);
  EXPECT_TRUE(overlayOf(f, clock.ticks()) ==
              (Overlay{"ERROR", "save/x.gif: Read-only file system"}));
  clock.set(t0 + kFailureTime);
  EXPECT_TRUE(overlayOf(f, clock.ticks()) == (Overlay{"ERROR", "unable to connect"}));
  answerWithAPicture();
  EXPECT_TRUE(overlayOf(f, clock.ticks()).empty());
}

TEST_F(ViewerTest, FitTextCutsBetweenCharacters) {
  auto width = [&](const std::string& t) {
    int w = 0;
    TTF_SizeUTF8(view.small, t.c_str(), &w, nullptr);
    return w;
  };
  const std::string jp = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";  // three kanji
  const struct {
    std::string text;
    int width;
    std::string want;
  } cases[] = {
      {"abc", 10000, "abc"},
      {"abc", 0, ""},
      {"", 100, ""},
      {jp, width(jp.substr(0, 6)), jp.substr(0, 6)},
      {jp, width(jp.substr(0, 6)) + 1, jp.substr(0, 6)},
      {jp, width(jp.substr(0, 6)) - 1, jp.substr(0, 3)},
      // A byte that starts no character counts as one (drawn as U+FFFD).
      {"A\xff\xff" + jp, width("A\xef\xbf\xbd\xef\xbf\xbd"), "A\xff\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
    EXPECT_EQ(fitText(view.small, c.text, c.width), c.want);
  }
}

// SDL_ttf 2.0 reads on past the end of a text that ends inside a character,
// keeps 16 bits of a character above U+FFFF and takes U+FFFE for a byte-order
// mark that swaps the rest: the text shows as if each such byte or character
// were U+FFFD.
TEST_F(ViewerTest, TextSdlTtfCannotTakeShowsAsReplacementCharacters) {
  const std::string kFffd = "\xef\xbf\xbd";
  const struct {
    std::string text, shown;
  } cases[] = {
      {"A\xf0", "A" + kFffd},
      {"A\xe3\x81", "A" + kFffd + kFffd},
      {"A\x9b\xff B", "A" + kFffd + kFffd + " B"},
      {"A\xf0\x9f\x98\x80 B", "A" + kFffd + " B"},
      {"A\xef\xbf\xbe B", "A" + kFffd + " B"},
  };
  SDL_Surface* got = solid(400, 60, 0, 0, 0);
  SDL_Surface* want = solid(400, 60, 0, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fill(got, 0, 0, 0);
    fill(want, 0, 0, 0);
    render(view.font, got, c.text, 0, 0, 255, 255, 255);
    render(view.font, want, c.shown, 0, 0, 255, 255, 255);
    int differ = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 400; ++x) {
        Rgb a = pixel(got, x, y), b = pixel(want, x, y);
        differ += a.r != b.r || a.g != b.g || a.b != b.b;
      }
    EXPECT_EQ(differ, 0);
  }
  SDL_FreeSurface(got);
  SDL_FreeSurface(want);
}

TEST_F(ViewerTest, RepeatedBlendsFadeThePictureIn) {
  ImagePtr im = makeImage("", "/images/cache/w.gif");
  im->surf = solid(800, 600, 255, 255, 255);
  fill(view.dpy, 0, 0, 0);
  for (int i = 0; i < 60; ++i) drawFrame(view, serif, im.get());
  EXPECT_GE(pixel(view.dpy, 400, 300).r, 240);  // the blend stops a few levels short
}

TEST_F(ViewerTest, NoPictureLeavesTheBackBufferAndStillBlends) {
  fill(view.scr, 255, 255, 255);
  fill(view.dpy, 0, 0, 0);
  drawFrame(view, serif, nullptr);
  EXPECT_TRUE(white(pixel(view.scr, 400, 300)));
  Rgb c = pixel(view.dpy, 400, 300);
  EXPECT_GT(c.r, 20);
  EXPECT_LT(c.r, 40);
}

TEST_F(ViewerTest, PictureWithoutSurfaceSkipsTheBlendWithOneLine) {
  ImagePtr im = makeImage("broken", "/images/cache/broken.gif");
  fill(view.scr, 255, 255, 255);
  fill(view.dpy, 0, 255, 0);
  serif.flipStop();
  Frame f = frame();
  f.im = im;
  drawGuarded(f, 1, {});
  EXPECT_EQ(lines, std::vector<std::string>{
                       "/images/cache/broken.gif: picture not decoded, nothing to draw"});
  Rgb back = pixel(view.scr, 400, 300);
  EXPECT_EQ(back.r + back.g + back.b, 765);  // no target made of it
  Rgb shown = pixel(view.dpy, 400, 300);
  EXPECT_EQ(shown.r, 0);  // no blend
  EXPECT_EQ(shown.g, 255);
  EXPECT_EQ(count(view.dpy, 600, 555, 800, 600, red), 0);  // no status
}

TEST_F(ViewerTest, AFailureThatRepeatsIsPrintedOnceUntilAFrameIsDrawn) {
  const std::string broken = "/images/cache/broken.gif: picture not decoded, nothing to draw";
  const std::string other = "/images/cache/other.gif: picture not decoded, nothing to draw";
  Frame f = frame();
  for (const char* path : {"/images/cache/broken.gif", "/images/cache/broken.gif",
                           "/images/cache/other.gif", "", "/images/cache/other.gif"}) {
    f.im = *path ? makeImage("t", path) : nullptr;  // "": a frame drawn whole
    drawGuarded(f, 1, {});
  }
  EXPECT_EQ(lines, (std::vector<std::string>{broken, other, other}));
}

TEST_F(ViewerTest, KeyTable) {
  struct {
    const char* name;
    SDLKey sym;
    bool bound, done, stop;
    int32_t speed;
    const char* status;
  } cases[] = {
      {"q quits", SDLK_q, true, true, false, 10000, ""},
      {"Escape quits", SDLK_ESCAPE, true, true, false, 10000, ""},
      {"p pauses", SDLK_p, true, false, true, 10000, "PAUSE"},
      {"Right: shorter", SDLK_RIGHT, true, false, false, 9000, "9 Sec/Pic"},
      {"Left: longer", SDLK_LEFT, true, false, false, 11000, "11 Sec/Pic"},
      {"x is not bound", SDLK_x, false, false, false, 10000, ""},
      {"Up is not bound", SDLK_UP, false, false, false, 10000, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSerif s(clock);
    Frame f{view, s};
    EXPECT_EQ(pressKey(f, c.sym), c.bound);
    EXPECT_EQ(f.done, c.done);
    EXPECT_EQ(s.paused(), c.stop);
    EXPECT_EQ(s.interval(), c.speed);
    EXPECT_EQ(s.status(), c.status);
  }
}

void pushKey(SDLKey sym, SDLMod mod = KMOD_NONE, Uint8 type = SDL_KEYDOWN) {
  SDL_Event ev = {};
  ev.type = type;
  ev.key.type = type;
  ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  ev.key.keysym.sym = sym;
  ev.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&ev), 0);
}

// The whole loop over the fake clock: a white picture fading in over black,
// with and without six Right keys right after it. The screen is the same at
// every moment, one blend step each 100 ms from the picture on.
TEST_F(ViewerTest, KeysDoNotSpeedTheFadeUp) {
  auto fade = [&](bool keys) {
    SDL_FillRect(view.pic, nullptr, SDL_MapRGB(view.pic->format, 0, 0, 0));
    SDL_FillRect(view.scr, nullptr, SDL_MapRGB(view.scr->format, 0, 0, 0));
    ImagePtr im = makeImage("", "/images/cache/w.gif");
    im->surf = solid(800, 600, 255, 255, 255);
    // A fetcher whose current picture is `im` from the start.
    struct OnePicture : TestSerif {
      using TestSerif::TestSerif;
      ImagePtr get() override { return pic; }
      ImagePtr pic;
    } fetcher{clock, serviceHost, servicePort, [](std::string_view) {}};
    fetcher.pic = im;
    Frame f{view, fetcher};
    f.clock = &clock;
    f.console = [](std::string_view) {};
    f.pacer = FramePacer(framesToSettle(view.dpy->format, 30));
    ViewerHooks hooks;
    hooks.eventsHandled = [] { return true; };  // never a real wait
    const uint32_t t0 = clock.ticks();
    std::vector<int> red;  // the middle pixel's red each 50 ms from the picture on
    for (uint32_t t = 0; t <= 3000; t += 5) {
      clock.set(t0 + t);
      if (keys && t >= 10 && t <= 110 && t % 20 == 10) pushKey(SDLK_RIGHT);
      runFrame(f, hooks);
      if (t % 50 == 0) red.push_back(pixel(view.dpy, 400, 300).r);
    }
    return red;
  };
  const std::vector<int> alone = fade(false), keyed = fade(true);
  EXPECT_EQ(keyed, alone);
  // 1 + t / 100 blends of alpha 30 at t: the share of the way still to go.
  auto left = [&](uint32_t t) { return (255 - alone[t / 50]) / 255.0; };
  EXPECT_NEAR(left(0), 0.886, 0.001);
  EXPECT_NEAR(left(350), 0.616, 0.001);
  EXPECT_NEAR(left(1000), 0.267, 0.001);
  EXPECT_NEAR(left(2000), 0.090, 0.001);
}

TEST_F(ViewerTest, AllPendingEventsActEvenAfterAQuit) {
  pushKey(SDLK_q, KMOD_LSHIFT);  // Shift+q quits like q
  pushKey(SDLK_p);
  Frame f = frame();
  handleEvents(f, {});
  EXPECT_TRUE(f.done);
  EXPECT_TRUE(serif.paused());
}

// The terminal closing (SIGHUP) ends the loop as q does, after the frame's
// events.
TEST_F(ViewerTest, AQuitSignalEndsTheLoopAsQDoes) {
  setUpSignals();
  clearQuitRequest();
  pushKey(SDLK_p);
  raise(SIGHUP);
  Frame f = frame();
  handleEvents(f, {});
  EXPECT_TRUE(f.done);
  EXPECT_TRUE(serif.paused());
  clearQuitRequest();
}

TEST_F(ViewerTest, CloseButtonQuitsReleasesDoNotAndSysWmGoesToTheHook) {
  int sysWm = 0, handled = 0;
  ViewerHooks hooks;
  hooks.sysWmEvent = [&sysWm](const SDL_Event& ev) { sysWm += ev.type == SDL_SYSWMEVENT; };
  // After all of a frame's events, once.
  hooks.eventsHandled = [&] {
    handled += 1 + 10 * sysWm;
    return false;
  };
  pushKey(SDLK_q, KMOD_NONE, SDL_KEYUP);
  // SDL copies the message into its queue. A zeroed block stands in for it:
  // SDL_syswm.h brings in Xlib, whose macros clash with GoogleTest.
  alignas(16) unsigned char msg[1024] = {};
  SDL_Event wm = {};
  wm.type = SDL_SYSWMEVENT;
  wm.syswm.msg = reinterpret_cast<SDL_SysWMmsg*>(msg);
  SDL_PushEvent(&wm);
  Frame f = frame();
  handleEvents(f, hooks);
  EXPECT_FALSE(f.done);
  EXPECT_EQ(sysWm, 1);
  EXPECT_EQ(handled, 11);

  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  handleEvents(f, hooks);
  EXPECT_TRUE(f.done);
}

TEST_F(ViewerTest, FullScreenTwiceGivesTheWindowAgain) {
  Frame f = frame();
  pressKey(f, SDLK_f);
  EXPECT_TRUE(view.full);
  ASSERT_NE(view.screen, nullptr);
  EXPECT_TRUE(view.screen->flags & SDL_FULLSCREEN);
  ASSERT_NE(view.dpy, nullptr);
  EXPECT_EQ(view.dpy->w, 800);
  EXPECT_EQ(view.dpy->h, 600);
  pressKey(f, SDLK_f);
  EXPECT_FALSE(view.full);
  ASSERT_NE(view.dpy, nullptr);
  EXPECT_EQ(view.dpy, view.screen);
  EXPECT_FALSE(view.screen->flags & SDL_FULLSCREEN);
  EXPECT_EQ(view.dpy->w, 800);
  EXPECT_EQ(view.dpy->h, 600);
  EXPECT_TRUE(lines.empty());
  // The back buffer blends into the new surface.
  fill(view.scr, 255, 255, 255);
  for (int i = 0; i < 60; ++i) drawFrame(view, serif, nullptr);
  EXPECT_GT(pixel(view.dpy, 400, 300).r, 240);
}

// Full screen keeps the desktop's mode: a screen of the desktop's size, the
// frame in its middle, black around it; the window again after a second f.
TEST_F(ViewerTest, FullScreenAtTheDesktopsSizeCentresTheFrame) {
  view.desktopW = 1024;
  view.desktopH = 768;
  Frame f = frame();
  pressKey(f, SDLK_f);
  ASSERT_NE(view.screen, nullptr);
  EXPECT_EQ(view.screen->w, 1024);
  EXPECT_EQ(view.screen->h, 768);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  fill(view.scr, 255, 255, 255);
  for (int i = 0; i < 60; ++i) drawFrame(view, serif, nullptr);
  SDL_Flip(view.screen);
  EXPECT_GT(pixel(view.screen, 112, 84).r, 240);   // the frame's top left corner
  EXPECT_GT(pixel(view.screen, 911, 683).r, 240);  // and its bottom right
  EXPECT_EQ(pixel(view.screen, 111, 84).r, 0);     // black beside it
  EXPECT_EQ(pixel(view.screen, 912, 683).r, 0);
  EXPECT_EQ(pixel(view.screen, 500, 83).r, 0);  // and above it
  pressKey(f, SDLK_f);
  EXPECT_EQ(view.screen->w, 800);
  EXPECT_EQ(view.dpy, view.screen);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

SDL_Surface* noFullScreen(int w, int h, int bpp, Uint32 flags) {
  if (flags & SDL_FULLSCREEN) {
    SDL_SetError("no full screen here");
    return nullptr;
  }
  return SDL_SetVideoMode(w, h, bpp, flags);
}

SDL_Surface* noVideo(int, int, int, Uint32) {
  SDL_SetError("video gone");
  return nullptr;
}

TEST_F(ViewerTest, FailedFullScreenRestoresTheWindow) {
  useVideoMode(noFullScreen);
  Frame f = frame();
  pressKey(f, SDLK_f);
  EXPECT_FALSE(view.full);
  ASSERT_NE(view.dpy, nullptr);
  EXPECT_EQ(view.dpy->w, 800);
  EXPECT_EQ(lines, std::vector<std::string>{"cannot switch to full screen: no full screen here"});
}

TEST_F(ViewerTest, NoDisplayAtAllIsAnError) {
  useVideoMode(noVideo);
  Frame f = frame();
  try {
    pressKey(f, SDLK_f);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "cannot restore the display: video gone");
  }
  EXPECT_EQ(lines, std::vector<std::string>{"cannot switch to full screen: video gone"});
}

TEST_F(ViewerTest, OpeningFailsWithSdlsError) {
  View s;
  useVideoMode(noVideo);
  EXPECT_EQ(errorOf([&] { openWindow(s); }), "cannot open a window: video gone");
}

TEST(CoversJapanese, ByTheCharacterMap) {
  const struct {
    const char* path;
    bool covers;
  } cases[] = {
      {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", true},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
  };
  ASSERT_EQ(TTF_Init(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TTF_Font* f = TTF_OpenFont(c.path, 30);
    ASSERT_NE(f, nullptr) << TTF_GetError();
    EXPECT_EQ(coversJapanese(f), c.covers);
    TTF_CloseFont(f);
  }
  TTF_Quit();
  EXPECT_EQ(noJapaneseLine("/f/DejaVuSans.ttf"),
            "/f/DejaVuSans.ttf: this font has no Japanese characters, titles may show as boxes "
            "(install fonts-ipafont-gothic or fonts-noto-cjk)");
  EXPECT_EQ(noJapaneseNotice(),
            "no Japanese font, titles may show as boxes: install fonts-ipafont-gothic or "
            "fonts-noto-cjk");
}

int noTtf() {
  TTF_SetError("no FreeType here");
  return -1;
}

// SDL_ttf that does not start ends the start with its own reason and SDL shut
// down again; one that does leaves both running.
TEST(StartSdlTest, SdlTtfThatDoesNotStartEndsTheStart) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  EXPECT_EQ(errorOf([] { startSdl(noTtf); }), "cannot start SDL_ttf: no FreeType here");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

  ASSERT_NO_THROW(startSdl());
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_EQ(TTF_WasInit(), 1);
  TTF_Quit();
  SDL_Quit();
}

}  // namespace

}  // namespace orvane
