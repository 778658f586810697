#include "slideshow/serif.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "support/fake_clock.h"
#include "support/fake_service.h"
#include "support/test_serif.h"
#include "support/tiny_gif.h"

namespace orvane {

namespace {

// `error`: clock time of a list page without pictures; `loading`: clock time
// a request begins, which is under way when the status is read (at least
// 30 s after `error`, when the empty-page back-off lets it go out).
struct StatusCase {
  const char* name;
  uint32_t now;
  bool stop;
  uint32_t error, loading;  // 0: none
  const char* msg;          // posted with setMsg at msgAt, unless null
  uint32_t msgAt;
  const char* want;
};

const StatusCase kStatusCases[] = {
    {"nothing", 5000, false, 0, 0, nullptr, 0, ""},
    {"first 500 ms of the clock are empty", 499, true, 7, 0, nullptr, 0, ""},
    {"after them the rules apply", 500, true, 7, 0, nullptr, 0, "PAUSE"},
    {"message within its 500 ms", 1499, false, 0, 0, "Saved", 1000, "Saved"},
    {"message over pause, error, loading", 40100, true, 1000, 40000, "9 Sec/Pic", 40100,
     "9 Sec/Pic"},
    {"message gone after 500 ms", 1500, true, 0, 0, "Saved", 1000, "PAUSE"},
    {"empty message hides the rest", 40300, true, 1000, 40000, "", 40100, ""},
    {"pause over error", 48000, true, 1000, 40000, nullptr, 0, "PAUSE"},
    {"error over loading", 48000, false, 1000, 40000, nullptr, 0, "ERROR"},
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
  const HttpResponse emptyPage = responseOf("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    TestSerif s(clock, "127.0.0.1", 80, [](std::string_view) {});
    if (c.stop) s.flipStop();
    auto look = [&] {
      if (c.msg) {
        clock.set(c.msgAt);
        s.setMsg(c.msg);
      }
      clock.set(c.now);
      return s.status();
    };
    std::string got;
    s.answer = [&](const std::string&) { return emptyPage; };
    if (c.error != 0) {
      clock.set(c.error);
      s.fetch();
    }
    if (c.loading != 0) {
      s.answer = [&](const std::string&) {
        got = look();
        return emptyPage;
      };
      clock.set(c.loading);
      s.fetch();
    } else {
      got = look();
    }
    EXPECT_EQ(got, c.want);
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
    TestSerif s(clock);
    s.flipStop();  // the message must win over the pause
    for (const char* k = c.keys; *k; ++k) *k == 'U' ? s.speedUp() : s.speedDown();
    EXPECT_EQ(s.interval(), c.speed);
    EXPECT_EQ(s.status(), c.msg);
    clock.advance(500);
    EXPECT_EQ(s.status(), "PAUSE");
  }
}

TEST(SerifSpeed, StaysWholeSecondsAtTheTop) {
  FakeClock clock;
  TestSerif s(clock);
  s.setInterval(2147482000);
  s.speedDown();
  s.speedDown();
  EXPECT_EQ(s.interval(), 2147483000);
}

TEST(SerifCommands, FlipStopAndEnd) {
  FakeClock clock;
  TestSerif s(clock, "127.0.0.1", 1);  // nothing listens there
  EXPECT_FALSE(s.paused());
  s.flipStop();
  EXPECT_TRUE(s.paused());
  s.flipStop();
  EXPECT_FALSE(s.paused());
  EXPECT_EQ(s.get(), nullptr);

  s.end();
  EXPECT_FALSE(s.paused());  // ending is not pausing
  // The loop leaves before its first pass, without a wait.
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(clock.waits(), 0u);
  // The client is interrupted, so no request holds the thread up.
  try {
    s.http_get("/", 100);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Unable to connect socket to 127.0.0.1:1: interrupted");
  }
}

TEST(SerifThread, LoopEndsAfterEndAndWaitsThroughTheClock) {
  FakeClock clock;
  TestSerif s(clock);
  s.flipStop();  // paused: the loop passes a second apart without fetching
  s.start();
  while (clock.waits() < 3) std::this_thread::yield();
  s.end();
  EXPECT_EQ(s.wait(), 0);
  EXPECT_EQ(clock.ticks(), clock.waits() * 1000);
}

// The fetcher lets go of a picture once it has left the history; a frame
// that took it keeps it whole until the frame ends.
TEST(SerifPicture, ReplacedPictureStaysWholeWhileAFrameHoldsIt) {
  FakeService svc(true);  // every page has pictures
  FakeClock clock(1000);
  TestSerif s(clock, FakeService::kHost, svc.port(), [](std::string_view) {});
  s.pass();
  ImagePtr frame = s.get();  // the display's frame takes the picture
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->surf, nullptr);
  const std::weak_ptr<Image> held = frame;
  const std::string path = frame->path;
  for (int i = 0; i < 40; ++i) {  // and the fetcher replaces and releases it meanwhile
    s.next();
    s.pass();
  }
  while (s.back()) {
  }
  EXPECT_NE(s.get(), frame);  // no longer in the history
  EXPECT_EQ(frame->path, path);
  EXPECT_EQ(frame->surf->w, 3);
  EXPECT_EQ(frame->gif, tinyGif());
  frame.reset();  // the frame ends
  EXPECT_TRUE(held.expired());
}

}  // namespace

}  // namespace orvane
