// The fetcher loop on its own thread: start(), the passes, end() and wait(),
// over a fake service on the loopback interface and clocks the test steps.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "slideshow/serif.h"
#include "support/console_lines.h"
#include "support/fake_clock.h"
#include "support/fake_service.h"
#include "support/fetcher_fixture.h"
#include "support/test_serif.h"

namespace orvane {

namespace {

using Reply = LoopbackServer::Reply;

constexpr const char* kHost = FakeService::kHost;

// A FakeClock whose waitFor() waits for the test's go-ahead, so the test
// decides how many passes the fetcher loop makes. After open() every wait goes
// through. A wait sees its event set only at a step or at open().
class SteppedClock : public FakeClock {
 public:
  using FakeClock::FakeClock;

  bool waitFor(uint32_t ms, Event& wake) override {
    std::unique_lock<std::mutex> lock(mu_);
    arrive();
    changed_.wait(lock, [&] { return open_ || permits_ > 0; });
    if (!open_) --permits_;
    return FakeClock::waitFor(ms, wake);
  }

  // Lets `n` more waits through.
  void step(uint32_t n = 1) {
    std::lock_guard<std::mutex> lock(mu_);
    permits_ += n;
    changed_.notify_all();
  }
  void open() {
    std::lock_guard<std::mutex> lock(mu_);
    open_ = true;
    changed_.notify_all();
  }
  // Blocks until the loop has reached the wait of its n-th pass; false after
  // 10 s, so a broken test fails instead of hanging.
  bool waitForPass(uint32_t n) {
    std::unique_lock<std::mutex> lock(mu_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= n; });
  }

 protected:
  // Counts a wait begun, for waitForPass(); with mu_ held.
  void arrive() {
    ++arrived_;
    changed_.notify_all();
  }

  std::mutex mu_;

 private:
  std::condition_variable changed_;
  uint32_t arrived_ = 0;
  uint32_t permits_ = 0;
  bool open_ = false;
};

// The fetcher over a SteppedClock, which lets the loop run free before the
// Serif's destructor ends and joins it, also when a test stops early.
class SerifRun : public FetcherTest<SteppedClock> {
 protected:
  ~SerifRun() override { clock.open(); }
};
TEST_F(SerifRun, TheFirstPassFetchesAtOnce) {
  svc.page(1, {{"one", "/images/cache/1.gif"}});

  s.start();
  ASSERT_TRUE(clock.waitForPass(1));
  EXPECT_EQ(clock.ticks(), 1000u);  // no time has passed
  ImagePtr im = s.get();
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->title, "one");
  s.end();
  clock.open();
  EXPECT_EQ(s.wait(), 0);
  EXPECT_EQ(out.take(), "/seriflist/?page=1\n/images/cache/1.gif\n");
}

TEST_F(SerifRun, PausedWithoutPictureNothingIsFetched) {
  svc.page(1, {{"one", "/images/cache/1.gif"}});

  s.flipStop();
  s.start();
  clock.step(30);
  ASSERT_TRUE(clock.waitForPass(31));
  EXPECT_EQ(svc.server().connections(), 0u);
  EXPECT_EQ(s.get(), nullptr);
  EXPECT_EQ(s.status(), "PAUSE");

  s.flipStop();  // resumed: the next pass fetches
  clock.step();
  ASSERT_TRUE(clock.waitForPass(32));
  EXPECT_NE(s.get(), nullptr);
  EXPECT_EQ(svc.targets(), (std::vector<std::string>{"/seriflist/?page=1", "/images/cache/1.gif"}));
}

TEST_F(SerifRun, AfterTheIntervalANullFromSearchKeepsTheOldPictureForBack) {
  svc.page(1, {{"one", "/images/cache/1.gif"}});  // page 2: no pictures

  s.start();
  ASSERT_TRUE(clock.waitForPass(1));
  std::weak_ptr<Image> first = s.get();
  ASSERT_FALSE(first.expired());

  // Swapped in at 1000; passes a second apart while the interval runs, at
  // 2000, ..., 11000, which is not yet past the interval of 10000 ms; the
  // one 100 ms later, at 11100, is.
  clock.step(10);
  ASSERT_TRUE(clock.waitForPass(11));
  EXPECT_EQ(clock.ticks(), 11000u);
  EXPECT_EQ(s.get(), first.lock());
  EXPECT_EQ(svc.server().requests().size(), 2u);

  clock.step();
  ASSERT_TRUE(clock.waitForPass(12));
  EXPECT_EQ(s.get(), nullptr);
  EXPECT_FALSE(first.expired());  // held by the history, not current
  EXPECT_EQ(svc.targets().back(), "/seriflist/?page=2");
  EXPECT_EQ(s.status(), "ERROR");
  EXPECT_TRUE(s.back());
  EXPECT_EQ(s.get(), first.lock());
}

TEST_F(SerifRun, FailuresArePrintedAndRetriedAfterTheBackOff) {
  svc.set("/seriflist/?page=1", {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n<ht", Reply::kClose});

  s.start();
  ASSERT_TRUE(clock.waitForPass(1));
  svc.page(1, {{"one", "/images/cache/1.gif"}});
  clock.step();
  ASSERT_TRUE(clock.waitForPass(2));
  ASSERT_NE(s.get(), nullptr);
  s.end();
  clock.open();
  s.wait();
  EXPECT_EQ(
      out.take(),
      "/seriflist/?page=1\nnot enough data in stream\n/seriflist/?page=1\n/images/cache/1.gif\n");
}

// Ticks of a fake clock, waits on the steady clock as in the program; says
// when a wait has begun.
class RealWaitClock : public FakeClock {
 public:
  bool waitFor(uint32_t ms, Event& wake) override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      waiting_ = ms;
      changed_.notify_all();
    }
    return Clock::waitFor(ms, wake);
  }
  // Blocks until a wait of `ms` has begun; false after 10 s.
  bool waitForWait(uint32_t ms) {
    std::unique_lock<std::mutex> lock(mu_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ == ms; });
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  uint32_t waiting_ = 0;
};

TEST(SerifWait, EndCutsTheWaitShort) {
  const struct {
    const char* name;
    bool paused;
    uint32_t wait;
  } cases[] = {{"paused", true, 1000}, {"backing off", false, 3600000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RealWaitClock clock;
    clock.set(1000);
    TestSerif s(clock, kHost, 1);
    if (c.paused) s.flipStop();
    // A back-off of an hour: only end() lets wait() return before it is over.
    s.answer = [](const std::string&) {
      return responseOf(
          "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 3600\r\nContent-Length: 0\r\n\r\n");
    };
    s.start();
    ASSERT_TRUE(clock.waitForWait(c.wait));
    s.end();
    EXPECT_EQ(s.wait(), 0);
  }
}

// A SteppedClock whose waits end only when their event is set (10 s at most,
// so that a broken test fails instead of hanging): the loop goes on only when
// something ends its wait.
class PokedClock : public SteppedClock {
 public:
  using SteppedClock::SteppedClock;

  bool waitFor(uint32_t ms, Event& wake) override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      arrive();
    }
    wake.waitFor(std::chrono::seconds(10));
    return FakeClock::waitFor(ms, wake);
  }
};

// With a picture shown and the next not due, the fetcher sleeps until it is
// due; each key that changes what is due ends the sleep at once.
TEST(SerifWait, EveryKeyThatChangesWhatIsDueEndsTheWait) {
  FakeService svc;
  svc.page(1, {{"one", "/images/cache/1.gif"}, {"two", "/images/cache/2.gif"}});
  PokedClock clock{1000};
  TestSerif s{clock, FakeService::kHost, svc.port()};
  s.start();
  ASSERT_TRUE(clock.waitForPass(1));
  ASSERT_NE(s.get(), nullptr);
  EXPECT_EQ(s.get()->title, "one");
  s.next();  // the next picture is asked for on the pass it wakes
  ASSERT_TRUE(clock.waitForPass(2));
  ASSERT_NE(s.get(), nullptr);
  EXPECT_EQ(s.get()->title, "two");
  const struct {
    const char* name;
    void (*key)(TestSerif&);
  } keys[] = {
      {"pause", [](TestSerif& t) { t.flipStop(); }},
      {"resume", [](TestSerif& t) { t.flipStop(); }},
      {"a shorter interval", [](TestSerif& t) { t.speedUp(); }},
      {"a longer one", [](TestSerif& t) { t.speedDown(); }},
      {"back", [](TestSerif& t) { EXPECT_TRUE(t.back()); }},
  };
  uint32_t waits = 2;
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    k.key(s);
    ASSERT_TRUE(clock.waitForPass(++waits));
  }
  EXPECT_EQ(s.get()->title, "one");
  s.end();
  EXPECT_EQ(s.wait(), 0);
}

TEST_F(SerifRun, EndDuringAStalledDownloadReturnsPromptly) {
  svc.page(1, {{"one", "/images/cache/1.gif"}});
  svc.set("/images/cache/1.gif",
          {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nGIF89a", Reply::kStall});
  clock.open();

  s.start();
  ASSERT_TRUE(svc.server().waitForRequests(2));
  const auto t0 = std::chrono::steady_clock::now();
  s.end();
  EXPECT_EQ(s.wait(), 0);
  // The client's own time limit is 30 s; without the interruption wait() would sit it out.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  // Quitting is no failure: the interrupted request prints nothing.
  EXPECT_EQ(out.take(), "/seriflist/?page=1\n/images/cache/1.gif\n");
  EXPECT_EQ(s.get(), nullptr);
}

// A display-like thread takes the current picture and reads all of it while
// the fetcher swaps pictures as fast as it can; run under ThreadSanitizer and
// AddressSanitizer this shows that a release never overlaps a frame's use.
TEST(SerifConcurrency, FramesReadPicturesWhileTheFetcherSwapsThem) {
  FakeService svc(true);
  FakeClock clock(1000);  // runs free: every wait moves it on
  ConsoleLines out;       // a request line each, not worth showing
  TestSerif s(clock, kHost, svc.port(), out.console());
  s.setInterval(0);  // a new picture on every pass

  s.start();
  int seen = 0;
  std::string last;
  unsigned sum = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (seen < 40 && std::chrono::steady_clock::now() < deadline) {
    ImagePtr im = s.get();  // the frame's picture
    if (!im) continue;
    for (int k = 0; k < 20; ++k) {
      sum += static_cast<unsigned>(im->title.size() + im->gif.size() + im->path.size());
      ASSERT_NE(im->surf, nullptr);
      sum += static_cast<unsigned>(im->surf->w * im->surf->h) +
             static_cast<const Uint8*>(im->surf->pixels)[0];
    }
    if (im->path != last) {
      ++seen;
      last = im->path;
    }
  }
  s.end();
  s.wait();
  EXPECT_GE(seen, 40);
  EXPECT_GT(sum, 0u);
}

}  // namespace

}  // namespace orvane
