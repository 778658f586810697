#include "slideshow/serif.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "support/fake_clock.h"
#include "support/serif_probe.h"

namespace orvane {

namespace {

struct StatusCase {
  const char* name;
  uint32_t now;
  bool stop;
  uint32_t error, loading;
  const char* msg;  // posted with setMsg at msgAt, unless null
  uint32_t msgAt;
  const char* want;
};

const StatusCase kStatusCases[] = {
    {"nothing", 5000, false, 0, 0, nullptr, 0, ""},
    {"first 500 ms of the clock are empty", 499, true, 7, 1, nullptr, 0, ""},
    {"after them the rules apply", 500, true, 7, 1, nullptr, 0, "PAUSE"},
    {"message within its 500 ms", 1499, false, 0, 0, "Saved", 1000, "Saved"},
    {"message over pause, error, loading", 1000, true, 7, 900, "9 Sec/Pic", 1000, "9 Sec/Pic"},
    {"message gone after 500 ms", 1500, true, 0, 0, "Saved", 1000, "PAUSE"},
    {"empty message hides the rest", 1200, true, 7, 900, "", 1000, ""},
    {"pause over error", 9000, true, 7, 900, nullptr, 0, "PAUSE"},
    {"error over loading", 9000, false, 7, 900, nullptr, 0, "ERROR"},
    {"no dot in the first 100 ms", 2099, false, 0, 2000, nullptr, 0, "LOADING"},
    {"one dot at 100 ms", 2100, false, 0, 2000, nullptr, 0, "LOADING."},
    {"nine dots", 2999, false, 0, 2000, nullptr, 0, "LOADING........."},
    {"none again at the whole second", 3000, false, 0, 2000, nullptr, 0, "LOADING"},
    {"and at the next", 5050, false, 0, 2000, nullptr, 0, "LOADING"},
    {"dots across the wrap of the clock", 600, false, 0, 0xFFFFFF00u, nullptr, 0,
     "LOADING........"},
    // A message set just before the clock wraps: shown for 500 ms all the same.
    {"message before the wrap", 4294967100u, false, 0, 0, "Saved", 4294967000u, "Saved"},
    {"message after the wrap", 203, false, 0, 0, "Saved", 4294967000u, "Saved"},
    {"message gone 500 ms after", 204, true, 0, 0, "Saved", 4294967000u, "PAUSE"},
};

TEST(SerifStatus, FirstRuleThatAppliesGivesTheText) {
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    ProbeSerif s(clock);
    if (c.msg) {
      clock.set(c.msgAt);
      s.setMsg(c.msg);
    }
    clock.set(c.now);
    s.stop = c.stop;
    s.error = c.error;
    s.loading = c.loading;
    EXPECT_EQ(s.status(), c.want);
  }
}

struct SpeedCase {
  const char* keys;  // U = speedUp, D = speedDown, from the start
  int32_t speed;
  const char* msg;  // the message the last command posted
};

const SpeedCase kSpeedCases[] = {
    {"U", 9000, "9 Sec/Pic"},
    {"UUUU", 6000, "6 Sec/Pic"},
    {"UUUUU", 5000, "5 Sec/Pic"},
    {"UUUUUU", 5000, "5 Sec/Pic"},  // at the floor it still posts
    {"UUUUUUUD", 6000, "6 Sec/Pic"},
    {"D", 11000, "11 Sec/Pic"},
    {"DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD"
     "DDDDDDD",
     110000, "110 Sec/Pic"},
};

TEST(SerifSpeed, StepsOfOneSecondWithAFloorOfFive) {
  for (const SpeedCase& c : kSpeedCases) {
    SCOPED_TRACE(c.keys);
    FakeClock clock(60000);
    ProbeSerif s(clock);
    s.stop = true;  // the message must win over the pause
    for (const char* k = c.keys; *k; ++k) *k == 'U' ? s.speedUp() : s.speedDown();
    EXPECT_EQ(s.speed, c.speed);
    EXPECT_EQ(s.status(), c.msg);
    clock.advance(500);
    EXPECT_EQ(s.status(), "PAUSE");
  }
}

TEST(SerifSpeed, StaysWholeSecondsAtTheTop) {
  FakeClock clock;
  ProbeSerif s(clock);
  s.speed = 2147482000;
  s.speedDown();
  s.speedDown();
  EXPECT_EQ(s.speed, 2147483000);
}

TEST(SerifCommands, FlipStopAndEnd) {
  FakeClock clock;
  ProbeSerif s(clock, "127.0.0.1", 1);  // nothing listens there
  EXPECT_FALSE(s.stop);
  s.flipStop();
  EXPECT_TRUE(s.stop);
  s.flipStop();
  EXPECT_FALSE(s.stop);
  EXPECT_EQ(s.get(), nullptr);

  s.end();
  EXPECT_FALSE(s.stop);  // ending is not pausing
  // The loop leaves before its first pass, without a wait.
  ASSERT_TRUE(s.ended.isSet());
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(clock.waits(), 0u);
  // The client is interrupted, so no request holds the thread up.
  try {
    s.h->get("/");
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Unable to connect socket to 127.0.0.1:1: interrupted");
  }
}

TEST(SerifThread, LoopEndsAfterEndAndWaitsThroughTheClock) {
  FakeClock clock;
  ProbeSerif s(clock);
  s.flipStop();  // paused: the loop passes without fetching from the build's host
  s.start();
  while (clock.waits() < 3) std::this_thread::yield();
  s.end();
  EXPECT_EQ(s.wait(), 0);
  EXPECT_EQ(clock.ticks(), clock.waits() * 100);
}

TEST(SerifPicture, ReplacedPictureStaysWholeWhileAFrameHoldsIt) {
  FakeClock clock;
  ProbeSerif s(clock);
  SDL_Surface* surf = SDL_CreateRGBSurface(0, 4, 4, 32, 0, 0, 0, 0);
  ASSERT_NE(surf, nullptr);
  ++surf->refcount;  // our own reference, to see when the picture lets go of it
  {
    ImagePtr im = makeImage("title", "/images/cache/a.gif");
    im->surf = surf;
    im->gif = "GIF89a";
    EXPECT_EQ(s.swapCur(im), nullptr);
  }
  ImagePtr frame = s.get();  // the display's frame takes the picture
  ASSERT_NE(frame, nullptr);
  s.swapCur(nullptr);  // and the fetcher replaces and releases it meanwhile
  EXPECT_EQ(s.get(), nullptr);
  EXPECT_EQ(frame->surf, surf);
  EXPECT_EQ(frame->gif, "GIF89a");
  EXPECT_EQ(surf->refcount, 2);
  frame.reset();  // the frame ends
  EXPECT_EQ(surf->refcount, 1);
  SDL_FreeSurface(surf);
}

}  // namespace

}  // namespace orvane
