// The fetcher's source of pictures and its loop, over a fake service on the
// loopback interface and a fake clock.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "slideshow/serif.h"
#include "support/error_text.h"
#include "support/fake_clock.h"
#include "support/loopback_server.h"
#include "support/serif_probe.h"
#include "support/tiny_gif.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using Reply = LoopbackServer::Reply;
using Links = std::vector<std::pair<std::string, std::string>>;  // title, path

const char kHost[] = "127.0.0.1";

Reply ok(const std::string& body) {
  return {LoopbackServer::response(body, "Connection: close\r\n"), Reply::kClose};
}

// List pages and pictures by request target. A list page nobody set has no
// pictures; an endless service gives every list page three pictures and
// every picture the tiny GIF. Anything else is a 404 with a body.
class FakeService {
 public:
  explicit FakeService(bool endless = false)
      : endless_(endless),
        server_([this](const std::string& request) { return answer(request); }) {}

  int port() const { return server_.port(); }
  const LoopbackServer& server() const { return server_; }

  // List page n with these links; each picture serves the tiny GIF until set otherwise.
  void page(int n, const Links& links) {
    set(listPath(n), ok(markup(links)));
    for (const auto& l : links) set(l.second, ok(tinyGif()));
  }
  void set(const std::string& target, Reply r) {
    std::lock_guard<std::mutex> lock(mu_);
    replies_[target] = std::move(r);
  }

  // The request targets received so far, in order.
  std::vector<std::string> targets() const {
    std::vector<std::string> t;
    for (const std::string& r : server_.requests()) t.push_back(target(r));
    return t;
  }

  static std::string listPath(int n) { return "/seriflist/?page=" + std::to_string(n); }

 private:
  static std::string target(const std::string& request) {
    size_t a = request.find(' ') + 1;
    return request.substr(a, request.find(' ', a) - a);
  }

  static std::string markup(const Links& links) {
    std::string s =
        "<html><body><div id=\"header\"><img src=\"/logo.gif\" alt=\"Hatena Serif\"></div><ul>\n";
    for (const auto& l : links)
      s += "<li><a href=\"/x/\"><img alt=\"" + l.first + " - Hatena Serif\" src=\"http://" + kHost +
           l.second + "\" width=\"3\" height=\"2\"></a></li>\n";
    return s + "</ul></body></html>\n";
  }

  Reply answer(const std::string& request) {
    const std::string t = target(request);
    {
      std::lock_guard<std::mutex> lock(mu_);
      auto it = replies_.find(t);
      if (it != replies_.end()) return it->second;
    }
    const std::string list = "/seriflist/?page=";
    if (t.compare(0, list.size(), list) == 0) {
      if (!endless_) return ok(markup({}));
      const std::string n = t.substr(list.size());
      return ok(markup({{"a" + n, "/images/cache/p" + n + "/a.gif"},
                        {"b" + n, "/images/cache/p" + n + "/b.gif"},
                        {"c" + n, "/images/cache/p" + n + "/c.gif"}}));
    }
    if (endless_ && t.compare(0, 14, "/images/cache/") == 0) return ok(tinyGif());
    return {LoopbackServer::response("<html>Not Found</html>", "Connection: close\r\n",
                                     "HTTP/1.1 404 Not Found"),
            Reply::kClose};
  }

  const bool endless_;
  std::mutex mu_;
  std::map<std::string, Reply> replies_;
  LoopbackServer server_;  // last: its threads use the members above
};

// A FakeClock whose waitFor() waits for the test's go-ahead, so the test
// decides how many passes the fetcher loop makes. After open() every wait goes
// through. A wait sees its event set only at a step or at open().
class SteppedClock : public FakeClock {
 public:
  using FakeClock::FakeClock;

  bool waitFor(uint32_t ms, Event& wake) override {
    std::unique_lock<std::mutex> lock(mu_);
    ++arrived_;
    changed_.notify_all();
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

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  uint32_t arrived_ = 0;
  uint32_t permits_ = 0;
  bool open_ = false;
};

// Declared after the Serif: lets the loop run free before the Serif's
// destructor ends and joins it, also when a test stops early.
struct OpenAtExit {
  SteppedClock& clock;
  ~OpenAtExit() { clock.open(); }
};

std::string lines(const std::vector<std::string>& ls) {
  std::string s;
  for (const std::string& l : ls) s += l + "\n";
  return s;
}

TEST(SerifSearch, APageOfThreeGivesThreeDownloadsThenTheNextPage) {
  FakeService svc;
  svc.page(1, {{"一つ目", "/images/cache/a/1.gif"},
               {"two", "/images/cache/a/2.gif"},
               {"three", "/images/cache/b/3.gif"}});
  svc.page(2, {{"four", "/images/cache/c/4.gif"}});
  FakeClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());

  CaptureStdout();
  ImagePtr got[4] = {s.search(), s.search(), s.search(), s.search()};
  const std::vector<std::string> want = {"/seriflist/?page=1",    "/images/cache/a/1.gif",
                                         "/images/cache/a/2.gif", "/images/cache/b/3.gif",
                                         "/seriflist/?page=2",    "/images/cache/c/4.gif"};
  EXPECT_EQ(GetCapturedStdout(), lines(want));
  EXPECT_EQ(svc.targets(), want);

  const char* titles[] = {"一つ目", "two", "three", "four"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(got[i], nullptr);
    EXPECT_EQ(got[i]->title, titles[i]);
    EXPECT_EQ(got[i]->path, want[i < 3 ? i + 1 : 5]);
    ASSERT_NE(got[i]->surf, nullptr);
    EXPECT_EQ(got[i]->surf->w, 3);
    EXPECT_EQ(got[i]->gif, tinyGif());
  }
  EXPECT_EQ(s.page, 2);
  EXPECT_EQ(s.loading, 0u);
  // Host line of the build's host, and the server is asked to close.
  EXPECT_EQ(svc.server().requests()[0],
            "GET /seriflist/?page=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

TEST(SerifSearch, AnEmptyPageBacksOffThenAsksForTheSamePageAndRecovers) {
  FakeService svc;
  svc.page(1, {{"one", "/images/cache/1.gif"}});
  FakeClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());
  ASSERT_NE(s.search(), nullptr);

  CaptureStdout();
  clock.set(5000);
  EXPECT_EQ(s.search(), nullptr);  // page 2 has no pictures
  EXPECT_EQ(s.page, 1);
  EXPECT_EQ(s.error, 5000u);
  EXPECT_EQ(s.status(), "ERROR");
  const size_t asked = svc.server().requests().size();
  for (uint32_t t : {5001u, 20000u, 34999u}) {
    clock.set(t);
    EXPECT_EQ(s.search(), nullptr) << t;
  }
  EXPECT_EQ(svc.server().requests().size(), asked);

  svc.page(2, {{"two", "/images/cache/2.gif"}});
  clock.set(35000);
  ImagePtr two = s.search();
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->title, "two");
  EXPECT_EQ(GetCapturedStdout(), "/seriflist/?page=2\n/seriflist/?page=2\n/images/cache/2.gif\n");
  EXPECT_EQ(s.page, 2);
  // Pictures again: the status no longer says "ERROR".
  EXPECT_EQ(s.error, 0u);
  EXPECT_EQ(s.status(), "");
}

TEST(SerifSearch, AFailedListRequestAsksForTheSamePageAgain) {
  FakeService svc;
  const Reply cutShort{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<html>", Reply::kClose};
  svc.set("/seriflist/?page=1", cutShort);
  FakeClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());

  CaptureStdout();
  try {
    s.search();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "not enough data in stream");
  }
  EXPECT_EQ(s.page, 0);
  EXPECT_EQ(s.loading, 0u);  // no request under way
  EXPECT_EQ(s.error, 0u);

  // A picture whose download fails is lost; the next call takes the next one.
  svc.page(1, {{"one", "/images/cache/1.gif"}, {"two", "/images/cache/2.gif"}});
  svc.set("/images/cache/1.gif", cutShort);
  EXPECT_THROW(s.search(), std::runtime_error);
  ImagePtr two = s.search();
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->title, "two");
  EXPECT_EQ(GetCapturedStdout(),
            "/seriflist/?page=1\n/seriflist/?page=1\n/images/cache/1.gif\n/images/cache/2.gif\n");
  EXPECT_EQ(s.page, 1);
  EXPECT_EQ(s.loading, 0u);
}

TEST(SerifSearch, EmptyBodyGivesNullAndUndecodableBytesAPictureWithoutSurface) {
  FakeService svc;
  svc.page(1, {{"empty", "/images/cache/e.gif"},
               {"broken", "/images/cache/b.gif"},
               {"good", "/images/cache/g.gif"}});
  svc.set("/images/cache/e.gif", ok(""));
  const std::string errorPage = "<html><body>Internal Server Error</body></html>";
  svc.set("/images/cache/b.gif",
          {LoopbackServer::response(errorPage, "", "HTTP/1.1 500 Internal Server Error"),
           Reply::kClose});
  FakeClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());

  EXPECT_EQ(s.search(), nullptr);
  ImagePtr broken = s.search();
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->title, "broken");
  EXPECT_EQ(broken->path, "/images/cache/b.gif");
  EXPECT_EQ(broken->surf, nullptr);
  EXPECT_EQ(broken->gif, errorPage);
  ImagePtr good = s.search();
  ASSERT_NE(good, nullptr);
  EXPECT_NE(good->surf, nullptr);
  EXPECT_EQ(svc.targets(),
            (std::vector<std::string>{"/seriflist/?page=1", "/images/cache/e.gif",
                                      "/images/cache/b.gif", "/images/cache/g.gif"}));
  EXPECT_EQ(s.error, 0u);
}

TEST(SerifSearch, AListPageGivesAtMostAThousandPictures) {
  FakeService svc;
  Links links;
  for (int i = 0; i < 1003; ++i)
    links.push_back({"t" + std::to_string(i), "/images/cache/" + std::to_string(i) + ".gif"});
  svc.page(1, links);
  FakeClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());

  CaptureStdout();
  ImagePtr first = s.search();
  EXPECT_EQ(GetCapturedStdout(),
            "/seriflist/?page=1\n/seriflist/?page=1: 1000 pictures taken, 3 dropped\n"
            "/images/cache/0.gif\n");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->title, "t0");
  EXPECT_EQ(s.queued(), 999u);
}

TEST(SerifSearch, APictureTooLargeToDecodeComesWithoutSurfaceAndOneLine) {
  FakeService svc;
  svc.page(1, {{"bomb", "/images/cache/bomb.gif"}, {"good", "/images/cache/g.gif"}});
  svc.set("/images/cache/bomb.gif", ok(sizedGif(65535, 65535, 65535, 65535)));
  FakeClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());

  CaptureStdout();
  ImagePtr bomb = s.search();
  ImagePtr good = s.search();
  EXPECT_EQ(GetCapturedStdout(),
            "/seriflist/?page=1\n/images/cache/bomb.gif\n"
            "/images/cache/bomb.gif: picture of 65535 x 65535 pixels is too large to show\n"
            "/images/cache/g.gif\n");
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->surf, nullptr);
  EXPECT_EQ(bomb->gif, sizedGif(65535, 65535, 65535, 65535));  // still there to save
  ASSERT_NE(good, nullptr);
  EXPECT_NE(good->surf, nullptr);
}

const Reply kReset{"", Reply::kReset};                                        // no response at all
const Reply kUnreadable{"HTTP/1.1 200 OK\r\nbroken\r\n\r\n", Reply::kClose};  // HttpError

TEST(SerifPass, FailuresInARowBackOffFromOneSecondDoublingToThirty) {
  FakeService svc;
  svc.set("/seriflist/?page=1", kReset);
  FakeClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());

  CaptureStdout();
  size_t asked = 0;
  for (uint32_t wait : {1000u, 2000u, 4000u, 8000u, 16000u, 30000u, 30000u}) {
    SCOPED_TRACE(wait);
    EXPECT_EQ(s.pass(), wait);
    EXPECT_EQ(svc.server().requests().size(), ++asked);
    EXPECT_EQ(s.status(), "ERROR");
    // No request before the back-off is over; each pass asks for the rest of it.
    clock.advance(wait - 1);
    EXPECT_EQ(s.pass(), 1u);
    EXPECT_EQ(svc.server().requests().size(), asked);
    clock.advance(1);
  }
  // An outage skips no page: every request was for page 1.
  EXPECT_EQ(svc.targets(), std::vector<std::string>(7, "/seriflist/?page=1"));
  EXPECT_EQ(s.page, 0);
  // Two lines a failure: the request and why it failed.
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 14);
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "/seriflist/?page=1\n");

  // A response ends the back-off and the "ERROR"; the next failure starts again at 1 s.
  svc.page(1, {{"one", "/images/cache/1.gif"}, {"two", "/images/cache/2.gif"}});
  svc.set("/images/cache/2.gif", kReset);
  CaptureStdout();
  EXPECT_EQ(s.pass(), 100u);
  EXPECT_EQ(s.status(), "");
  ASSERT_NE(s.get(), nullptr);
  clock.advance(10001);
  EXPECT_EQ(s.pass(), 1000u);
  EXPECT_EQ(s.status(), "ERROR");
  GetCapturedStdout();
}

TEST(SerifPass, AListPageUnreadableThreeTimesIsSkippedWithOneLine) {
  FakeService svc;
  svc.set("/seriflist/?page=1", kUnreadable);
  svc.page(2, {{"two", "/images/cache/2.gif"}});
  FakeClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());

  CaptureStdout();
  // Unreadable, not fetched at all (does not count), unreadable twice more.
  EXPECT_EQ(s.pass(), 1000u);
  svc.set("/seriflist/?page=1", kReset);
  clock.advance(1000);
  EXPECT_EQ(s.pass(), 2000u);
  svc.set("/seriflist/?page=1", kUnreadable);
  clock.advance(2000);
  EXPECT_EQ(s.pass(), 4000u);
  EXPECT_EQ(s.page, 0);
  clock.advance(4000);
  EXPECT_EQ(s.pass(), 8000u);
  EXPECT_EQ(s.page, 1);  // skipped
  clock.advance(8000);
  EXPECT_EQ(s.pass(), 100u);
  const std::string out = GetCapturedStdout();
  const std::string unreadable = "/seriflist/?page=1\nmalformed header line: 'broken'\n";
  EXPECT_EQ(out.substr(0, unreadable.size()), unreadable);
  const std::string tail = unreadable + unreadable +
                           "/seriflist/?page=1: skipped after 3 unreadable responses\n"
                           "/seriflist/?page=2\n/images/cache/2.gif\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  ASSERT_NE(s.get(), nullptr);
  EXPECT_EQ(s.get()->title, "two");
  EXPECT_EQ(s.page, 2);
  EXPECT_EQ(s.status(), "");
}

TEST(SerifSearch, ListPagesMayBring8MiBPictures32MiB) {
  FakeService svc;
  svc.page(1, {{"big", "/images/cache/big.gif"}});
  // A picture of 9 MiB (the tiny GIF and bytes after its end), within its bound.
  const std::string big = tinyGif() + std::string(9 << 20, 'x');
  svc.set("/images/cache/big.gif", ok(big));
  // A list page and a picture one byte over their bounds, said by Content-Length.
  svc.set("/seriflist/?page=2",
          {"HTTP/1.1 200 OK\r\nContent-Length: 8388609\r\n\r\n<html>", Reply::kClose});
  FakeClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());

  CaptureStdout();
  ImagePtr im = s.search();
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->gif.size(), big.size());
  EXPECT_NE(im->surf, nullptr);
  EXPECT_EQ(errorOf([&] { s.search(); }), "response body over 8388608 bytes");
  svc.page(2, {{"huge", "/images/cache/huge.gif"}});
  svc.set("/images/cache/huge.gif",
          {"HTTP/1.1 200 OK\r\nContent-Length: 33554433\r\n\r\nGIF89a", Reply::kClose});
  EXPECT_EQ(errorOf([&] { s.search(); }), "response body over 33554432 bytes");
  GetCapturedStdout();
}

TEST(SerifSearch, ARequestMayTakeAMinuteInAll) {
  FakeService svc;
  svc.set("/seriflist/?page=1", {"HTTP/1.1 200 OK\r\n", Reply::kStall});
  FakeClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());
  // The client's clock: the request starts at 0 and every later look is a minute on.
  int looks = 0;
  s.h->setClock([&looks] {
    return std::chrono::steady_clock::time_point(std::chrono::minutes(looks++ == 0 ? 0 : 1));
  });

  CaptureStdout();
  EXPECT_EQ(errorOf([&] { s.search(); }), "response not complete after 60000 ms");
  GetCapturedStdout();
}

TEST(SerifRun, TheFirstPassFetchesAtOnce) {
  FakeService svc;
  svc.page(1, {{"one", "/images/cache/1.gif"}});
  SteppedClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());
  OpenAtExit release{clock};

  CaptureStdout();
  s.start();
  ASSERT_TRUE(clock.waitForPass(1));
  EXPECT_EQ(clock.ticks(), 1000u);  // no time has passed
  ImagePtr im = s.get();
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->title, "one");
  s.end();
  clock.open();
  EXPECT_EQ(s.wait(), 0);
  EXPECT_EQ(GetCapturedStdout(), "/seriflist/?page=1\n/images/cache/1.gif\n");
}

TEST(SerifRun, PausedWithoutPictureNothingIsFetched) {
  FakeService svc;
  svc.page(1, {{"one", "/images/cache/1.gif"}});
  SteppedClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());
  OpenAtExit release{clock};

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

TEST(SerifRun, AfterTheIntervalANullFromSearchReleasesTheOldPicture) {
  FakeService svc;
  svc.page(1, {{"one", "/images/cache/1.gif"}});  // page 2: no pictures
  SteppedClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());
  OpenAtExit release{clock};

  s.start();
  ASSERT_TRUE(clock.waitForPass(1));
  std::weak_ptr<Image> first = s.get();
  ASSERT_FALSE(first.expired());

  // Swapped in at 1000; passes at 1100, 1200, ...: the pass at 11000 is not
  // yet past the interval of 10000 ms, the one at 11100 is.
  clock.step(100);
  ASSERT_TRUE(clock.waitForPass(101));
  EXPECT_EQ(clock.ticks(), 11000u);
  EXPECT_EQ(s.get(), first.lock());
  EXPECT_EQ(svc.server().requests().size(), 2u);

  clock.step();
  ASSERT_TRUE(clock.waitForPass(102));
  EXPECT_EQ(s.get(), nullptr);
  EXPECT_TRUE(first.expired());  // surface and bytes freed with the record
  EXPECT_EQ(svc.targets().back(), "/seriflist/?page=2");
  EXPECT_EQ(s.status(), "ERROR");
}

TEST(SerifRun, FailuresArePrintedAndRetriedAfterTheBackOff) {
  FakeService svc;
  svc.set("/seriflist/?page=1", {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n<ht", Reply::kClose});
  SteppedClock clock(1000);
  ProbeSerif s(clock, kHost, svc.port());
  OpenAtExit release{clock};

  CaptureStdout();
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
      GetCapturedStdout(),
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

TEST(SerifRun, EndCutsTheWaitShort) {
  const struct {
    const char* name;
    bool paused;
    uint32_t wait;
  } cases[] = {{"paused", true, 100}, {"backing off", false, 3600000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RealWaitClock clock;
    clock.set(1000);
    ProbeSerif s(clock, kHost, 1);
    s.stop = c.paused;
    // A back-off of an hour: only end() lets wait() return before it is over.
    s.failures = 1;
    s.retryAt = c.paused ? 0 : 1000 + c.wait;
    s.start();
    ASSERT_TRUE(clock.waitForWait(c.wait));
    s.end();
    EXPECT_EQ(s.wait(), 0);
  }
}

TEST(SerifRun, EndDuringAStalledDownloadReturnsPromptly) {
  FakeService svc;
  svc.page(1, {{"one", "/images/cache/1.gif"}});
  svc.set("/images/cache/1.gif",
          {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nGIF89a", Reply::kStall});
  SteppedClock clock(1000);
  clock.open();
  ProbeSerif s(clock, kHost, svc.port());

  CaptureStdout();
  s.start();
  ASSERT_TRUE(svc.server().waitForRequests(2));
  const auto t0 = std::chrono::steady_clock::now();
  s.end();
  EXPECT_EQ(s.wait(), 0);
  // The client's own time limit is 30 s; without the interruption wait() would sit it out.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_EQ(GetCapturedStdout(),
            "/seriflist/?page=1\n/images/cache/1.gif\nunable to read from stream: interrupted\n");
  EXPECT_EQ(s.get(), nullptr);
}

// A display-like thread takes the current picture and reads all of it while
// the fetcher swaps pictures as fast as it can; run under ThreadSanitizer and
// AddressSanitizer this shows that a release never overlaps a frame's use.
TEST(SerifConcurrency, FramesReadPicturesWhileTheFetcherSwapsThem) {
  FakeService svc(true);
  FakeClock clock(1000);  // runs free: every wait moves it on
  ProbeSerif s(clock, kHost, svc.port());
  s.speed = 0;  // a new picture on every pass

  CaptureStdout();  // a request line each, not worth showing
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
  GetCapturedStdout();
  EXPECT_GE(seen, 40);
  EXPECT_GT(sum, 0u);
}

}  // namespace
