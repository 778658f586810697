// The history behind the next and previous keys: the order of the steps and
// its bounds (pictures and bytes, oldest dropped first), without a window;
// and Serif's steps over it, driven pass by pass on a fake clock.
#include "slideshow/history.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "support/test_serif.h"

namespace orvane {

namespace {

// Picture `n`: its title is the number, its GIF `bytes` bytes long.
ImagePtr picture(int n, std::size_t bytes = 1) {
  ImagePtr im = makeImage(std::to_string(n), "/images/cache/" + std::to_string(n) + ".gif");
  im->gif = std::string(bytes, 'x');
  return im;
}

std::string title(const ImagePtr& im) { return im ? im->title : "none"; }

TEST(History, StepsBackAndForwardInTheOrderShown) {
  History h;
  ImagePtr cur;
  for (int n = 1; n <= 3; ++n) {
    h.leave(cur);
    cur = picture(n);
  }
  EXPECT_TRUE(h.back(cur));
  EXPECT_EQ(title(cur), "2");
  EXPECT_TRUE(h.back(cur));
  EXPECT_EQ(title(cur), "1");
  EXPECT_FALSE(h.back(cur));  // nothing earlier: no change
  EXPECT_EQ(title(cur), "1");
  EXPECT_TRUE(h.stepped());
  h.append(picture(4));  // arrived meanwhile: waits behind 2 and 3
  std::vector<std::string> seen;
  while (h.forward(cur)) seen.push_back(title(cur));
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_FALSE(h.stepped());
  EXPECT_EQ(h.pictures(), 3u);
}

TEST(History, NullPicturesAreNotKept) {
  History h;
  ImagePtr cur;
  h.leave(nullptr);
  h.append(nullptr);
  EXPECT_EQ(h.pictures(), 0u);
  EXPECT_FALSE(h.back(cur));
  h.leave(picture(1));
  EXPECT_TRUE(h.back(cur));  // from "none" back to 1: "none" is not kept
  EXPECT_EQ(title(cur), "1");
  EXPECT_FALSE(h.forward(cur));
}

TEST(History, BoundsDropTheOldestFirst) {
  const struct {
    const char* name;
    std::size_t bytes;  // of each picture's GIF
    std::size_t kept;
    int shown;
  } cases[] = {
      {"small pictures: 20 kept", 1000, 20, 30},
      {"10 MiB each: 6 within 64 MiB", std::size_t{10} << 20, 6, 10},
      {"exactly 64 MiB: 1", std::size_t{64} << 20, 1, 3},
      {"above 64 MiB: none", (std::size_t{64} << 20) + 1, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    History h;
    ImagePtr cur;
    std::vector<std::weak_ptr<Image>> all;
    std::size_t dropped = 0;
    for (int n = 1; n <= c.shown; ++n) {
      h.leave(cur);
      dropped += h.takeDropped().size();
      cur = picture(n, c.bytes);
      all.push_back(cur);
      EXPECT_LE(h.pictures(), History::kMaxPictures);
      EXPECT_LE(h.bytes(), History::kMaxBytes);
    }
    EXPECT_EQ(h.pictures(), c.kept);
    EXPECT_EQ(h.bytes(), c.kept * c.bytes);
    EXPECT_EQ(dropped, c.shown - 1 - c.kept);
    // Released once dropped: the oldest are gone, the newest held.
    for (std::size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(all[i].expired(), i + c.kept + 1 < all.size()) << "picture " << i + 1;
    std::size_t back = 0;
    while (h.back(cur)) ++back;
    EXPECT_EQ(back, c.kept);
    EXPECT_EQ(title(cur), std::to_string(c.shown - c.kept));
  }
}

TEST(History, SurfaceBytesCount) {
  ImagePtr im = picture(1, 100);
  im->surf = SDL_CreateRGBSurface(0, 10, 20, 32, 0, 0, 0, 0);
  ASSERT_NE(im->surf, nullptr);
  EXPECT_EQ(pictureBytes(*im), 100u + 10 * 4 * 20);
  History h(20, 100 + 800);
  h.leave(im);
  h.leave(picture(2, 1));  // one byte over: the older one goes
  EXPECT_EQ(h.pictures(), 1u);
  EXPECT_EQ(h.bytes(), 1u);
}

TEST(History, StepsKeepTheBoundsWhenTheCurrentPictureIsLarge) {
  // Stepping back puts the current picture into the history: a large one
  // pushes the oldest out, and only then the far end of what was stepped over.
  History h(20, 100);
  ImagePtr cur;
  h.leave(picture(1, 10));
  h.leave(picture(2, 10));
  cur = picture(3, 90);
  EXPECT_TRUE(h.back(cur));  // 3 (90) and 1 (10) held: 2 is current
  EXPECT_EQ(h.bytes(), 100u);
  EXPECT_TRUE(h.back(cur));  // 1 current; 2 and 3 would be 100: kept
  EXPECT_EQ(title(cur), "1");
  EXPECT_EQ(h.pictures(), 2u);
  h.append(picture(4, 10));  // over: before is empty, so the far end (4) goes
  EXPECT_EQ(h.pictures(), 2u);
  EXPECT_EQ(title(h.takeDropped().at(0)), "4");
}

// A Serif whose pictures come from a counter instead of the service.
// When `backFirst` is set, the user steps back while the next one is fetched.
struct CountingSerif : TestSerif {
  explicit CountingSerif(Clock& clock) : TestSerif(clock) {}
  std::optional<ImagePtr> fetch() override {
    if (backFirst.exchange(false)) back();
    ++searches;
    return picture(searches, bytes);
  }
  std::atomic<int> searches{0};
  std::size_t bytes = 1;
  std::atomic<bool> backFirst{false};
};

TEST(SerifHistory, NextAndBackStepThroughThePicturesShown) {
  FakeClock clock(1000);
  CountingSerif s(clock);
  s.pass();  // no picture yet: 1 at once
  EXPECT_EQ(title(s.get()), "1");
  s.next();  // nothing stepped over: the next pass gets a new one, not waiting for the interval
  EXPECT_EQ(title(s.get()), "1");
  clock.advance(100);
  s.pass();
  EXPECT_EQ(title(s.get()), "2");
  clock.advance(100);
  s.pass();  // not due
  EXPECT_EQ(title(s.get()), "2");

  EXPECT_TRUE(s.back());
  EXPECT_EQ(title(s.get()), "1");
  EXPECT_FALSE(s.back());
  s.next();  // forward from memory, at once
  EXPECT_EQ(title(s.get()), "2");
  EXPECT_EQ(s.searches, 2);  // no request for a picture held
  s.next();
  clock.advance(100);
  s.pass();
  EXPECT_EQ(title(s.get()), "3");
  EXPECT_EQ(s.searches, 3);
}

TEST(SerifHistory, TheIntervalWalksTheHistoryBeforeAnythingNew) {
  FakeClock clock(1000);
  CountingSerif s(clock);
  s.pass();
  clock.advance(10100);
  s.pass();
  EXPECT_EQ(title(s.get()), "2");
  clock.advance(5000);
  EXPECT_TRUE(s.back());  // at 16100: the interval starts again
  EXPECT_EQ(title(s.get()), "1");
  clock.advance(10000);
  s.pass();  // 26100: not past the interval
  EXPECT_EQ(title(s.get()), "1");
  clock.advance(100);
  s.pass();
  EXPECT_EQ(title(s.get()), "2");  // from the history
  EXPECT_EQ(s.searches, 2);
  clock.advance(10100);
  s.pass();
  EXPECT_EQ(title(s.get()), "3");  // then new ones
}

TEST(SerifHistory, NextWorksWhilePausedAndAPictureArrivingAfterBackWaits) {
  FakeClock clock(1000);
  CountingSerif s(clock);
  s.pass();
  s.flipStop();
  clock.advance(20000);
  s.pass();
  EXPECT_EQ(title(s.get()), "1");  // paused
  s.next();
  s.pass();
  EXPECT_EQ(title(s.get()), "2");
  EXPECT_EQ(s.status(), "PAUSE");
  // A picture that arrives after a step back waits behind the one stepped over.
  s.backFirst = true;
  s.next();
  s.pass();
  EXPECT_EQ(title(s.get()), "1");
  s.next();
  EXPECT_EQ(title(s.get()), "2");
  s.next();
  EXPECT_EQ(title(s.get()), "3");
  EXPECT_EQ(s.searches, 3);
}

TEST(SerifHistory, MemoryStaysWithinTheBounds) {
  const struct {
    const char* name;
    std::size_t bytes;  // of each picture
    int kept;           // besides the current one
  } cases[] = {
      {"3 MiB each: 20 by the count", std::size_t{3} << 20, 20},
      {"5 MiB each: 12 by the bytes", std::size_t{5} << 20, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock(1000);
    CountingSerif s(clock);
    s.bytes = c.bytes;
    std::vector<std::weak_ptr<Image>> all;
    for (int n = 1; n <= 40; ++n) {
      s.next();
      s.pass();
      all.push_back(s.get());
      clock.advance(100);
    }
    EXPECT_EQ(title(s.get()), "40");
    int alive = 0;
    for (const auto& w : all) alive += !w.expired();
    EXPECT_EQ(alive, c.kept + 1);  // every other picture released
    int back = 0;
    while (s.back()) ++back;
    EXPECT_EQ(back, c.kept);
    EXPECT_EQ(title(s.get()), std::to_string(40 - c.kept));
  }
}

// The display thread steps back and forth and reads every byte of the
// picture it holds while the fetcher swaps new ones in as fast as it can and
// the history drops the oldest: under ThreadSanitizer and AddressSanitizer
// this shows that no step or drop releases a picture a frame still draws.
TEST(SerifConcurrency, StepsWhileTheFetcherSwapsAndTheHistoryDrops) {
  struct SurfaceSerif : CountingSerif {
    using CountingSerif::CountingSerif;
    std::optional<ImagePtr> fetch() override {
      ImagePtr im = *CountingSerif::fetch();
      im->surf = SDL_CreateRGBSurface(0, 8, 8, 32, 0, 0, 0, 0);
      return im;
    }
  };
  FakeClock clock(1000);  // runs free: every wait moves it on
  SurfaceSerif s(clock);
  s.setInterval(0);  // a new picture on every pass
  s.start();
  unsigned sum = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int seen = 0;  // frames that drew a picture; the fetcher may run far ahead of them
  for (int i = 0; (seen < 500 || s.searches < 200) && std::chrono::steady_clock::now() < deadline;
       ++i) {
    if (i % 3 == 0)
      s.back();
    else if (i % 7 == 0)
      s.next();
    ImagePtr im = s.get();  // the frame's picture
    if (!im) continue;
    ++seen;
    ASSERT_NE(im->surf, nullptr);
    for (char c : im->gif.view()) sum += static_cast<unsigned char>(c);
    const Uint8* px = static_cast<const Uint8*>(im->surf->pixels);
    for (int k = 0; k < im->surf->pitch * im->surf->h; ++k) sum += px[k];
    sum += static_cast<unsigned>(im->title.size());
  }
  s.end();
  s.wait();
  EXPECT_GE(seen, 500);
  EXPECT_GT(sum, 0u);
  EXPECT_GE(s.searches, 200);
}

}  // namespace

}  // namespace orvane
