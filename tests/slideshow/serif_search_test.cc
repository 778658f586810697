// Serif driving the fetch plan over a fake service on the loopback interface
// and a fake clock: fetch() and pass() called directly.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "slideshow/serif.h"
#include "support/error_text.h"
#include "support/fake_clock.h"
#include "support/fake_service.h"
#include "support/fetcher_fixture.h"
#include "support/tiny_gif.h"

namespace orvane {

namespace {

using Reply = LoopbackServer::Reply;
using Links = FakeService::Links;

using SerifSearch = FetcherTest<FakeClock>;
using SerifPass = FetcherTest<FakeClock>;

std::string lines(const std::vector<std::string>& ls) {
  std::string s;
  for (const std::string& l : ls) s += l + "\n";
  return s;
}

TEST_F(SerifSearch, APageOfThreeGivesThreeDownloadsThenTheNextPage) {
  svc.page(1, {{"一つ目", "/images/cache/a/1.gif"},
               {"two", "/images/cache/a/2.gif"},
               {"three", "/images/cache/b/3.gif"}});
  svc.page(2, {{"four", "/images/cache/c/4.gif"}});

  ImagePtr got[4] = {s.fetchPicture(), s.fetchPicture(), s.fetchPicture(), s.fetchPicture()};
  const std::vector<std::string> want = {"/seriflist/?page=1",    "/images/cache/a/1.gif",
                                         "/images/cache/a/2.gif", "/images/cache/b/3.gif",
                                         "/seriflist/?page=2",    "/images/cache/c/4.gif"};
  EXPECT_EQ(out.take(), lines(want));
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
  EXPECT_EQ(s.status(), "");  // nothing under way
  // Host line of the service's host and port, and the server is asked to close.
  EXPECT_EQ(svc.server().requests()[0],
            "GET /seriflist/?page=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(svc.port()) +
                "\r\nConnection: close\r\n\r\n");
}

TEST_F(SerifSearch, AnEmptyPageBacksOffThenAsksForTheSamePageAndRecovers) {
  svc.page(1, {{"one", "/images/cache/1.gif"}});
  ASSERT_NE(s.fetchPicture(), nullptr);

  out.take();  // what came before is not the point here
  clock.set(5000);
  EXPECT_EQ(s.fetchPicture(), nullptr);  // page 2 has no pictures
  EXPECT_EQ(s.status(), "ERROR");
  EXPECT_EQ(s.reason(), "/seriflist/?page=2: no pictures");
  const size_t asked = svc.server().requests().size();
  for (uint32_t t : {5001u, 20000u, 34999u}) {
    clock.set(t);
    EXPECT_EQ(s.fetchPicture(), nullptr) << t;
  }
  EXPECT_EQ(svc.server().requests().size(), asked);

  svc.page(2, {{"two", "/images/cache/2.gif"}});
  clock.set(35000);
  ImagePtr two = s.fetchPicture();
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->title, "two");
  EXPECT_EQ(out.take(),
            "/seriflist/?page=2\n/seriflist/?page=2: no pictures\n/seriflist/?page=2\n"
            "/images/cache/2.gif\n");
  // Pictures again: the status no longer says "ERROR".
  EXPECT_EQ(s.status(), "");
  EXPECT_EQ(s.reason(), "");
}

TEST_F(SerifSearch, AFailedListRequestAsksForTheSamePageAgain) {
  const Reply cutShort{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<html>", Reply::kClose};
  svc.set("/seriflist/?page=1", cutShort);

  try {
    s.fetchPicture();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "not enough data in stream");
  }
  EXPECT_EQ(s.status(), "");  // no request under way, and fetch() alone judges no failure

  // A picture whose download is cut off stays in the queue and is asked for again.
  svc.page(1, {{"one", "/images/cache/1.gif"}, {"two", "/images/cache/2.gif"}});
  svc.set("/images/cache/1.gif", cutShort);
  EXPECT_EQ(errorOf([&] { s.fetchPicture(); }), "not enough data in stream");
  svc.set("/images/cache/1.gif", FakeService::ok(tinyGif()));
  ImagePtr one = s.fetchPicture();
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->title, "one");
  EXPECT_EQ(out.take(),
            "/seriflist/?page=1\n/seriflist/?page=1\n/images/cache/1.gif\n/images/cache/1.gif\n");
  EXPECT_EQ(s.status(), "");
  ImagePtr two = s.fetchPicture();  // the rest of page 1, not page 2
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->title, "two");
}

TEST_F(SerifSearch, EmptyBodyGivesNullAndUndecodableBytesAPictureWithoutSurface) {
  svc.page(1, {{"empty", "/images/cache/e.gif"},
               {"broken", "/images/cache/b.gif"},
               {"good", "/images/cache/g.gif"}});
  svc.set("/images/cache/e.gif", FakeService::ok(""));
  const std::string errorPage = "<html><body>Not a picture</body></html>";
  svc.set("/images/cache/b.gif", FakeService::ok(errorPage));

  EXPECT_EQ(s.fetchPicture(), nullptr);
  ImagePtr broken = s.fetchPicture();
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->title, "broken");
  EXPECT_EQ(broken->path, "/images/cache/b.gif");
  EXPECT_EQ(broken->surf, nullptr);
  EXPECT_EQ(broken->gif, errorPage);
  ImagePtr good = s.fetchPicture();
  ASSERT_NE(good, nullptr);
  EXPECT_NE(good->surf, nullptr);
  EXPECT_EQ(svc.targets(),
            (std::vector<std::string>{"/seriflist/?page=1", "/images/cache/e.gif",
                                      "/images/cache/b.gif", "/images/cache/g.gif"}));
  EXPECT_EQ(s.status(), "");
}

TEST_F(SerifSearch, AListPageGivesAtMostAThousandPictures) {
  Links links;
  for (int i = 0; i < 1003; ++i)
    links.push_back({"t" + std::to_string(i), "/images/cache/" + std::to_string(i) + ".gif"});
  svc.page(1, links);

  ImagePtr first = s.fetchPicture();
  EXPECT_EQ(out.take(),
            "/seriflist/?page=1\n/seriflist/?page=1: 1000 pictures taken, 3 dropped\n"
            "/images/cache/0.gif\n");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->title, "t0");
}

TEST_F(SerifSearch, PicturePathsOver2048BytesAreDroppedWithOneLineAPage) {
  const std::string longPath = "/images/cache/" + std::string(2031, 'p') + ".gif";  // 2049 bytes
  svc.page(1, {{"good", "/images/cache/g.gif"}});  // the picture; the page follows
  svc.set("/seriflist/?page=1",
          FakeService::ok("<img alt=\"long - Hatena Serif\" src=\"http://127.0.0.1" + longPath +
                          "\"><img alt=\"good - Hatena Serif\" src=\"http://127.0.0.1/images/cache/"
                          "g.gif\"><img alt=\"6 MiB - Hatena Serif\" src=\"http://127.0.0.1/images/"
                          "cache/" +
                          std::string(6 << 20, 'p') + ".gif\">"));

  ImagePtr good = s.fetchPicture();
  EXPECT_EQ(out.take(),
            "/seriflist/?page=1\n/seriflist/?page=1: 2 pictures dropped for a path over 2048 "
            "bytes\n/images/cache/g.gif\n");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->title, "good");
}

// The fake service is on a port other than 80: its links may name the port.
TEST_F(SerifSearch, LinksNamingTheServicesPortAreTakenAsWellAsThoseNamingTheHost) {
  svc.page(1, {{"a", "/images/cache/a.gif"}, {"b", "/images/cache/b.gif"}});
  const std::string host = std::string(FakeService::kHost) + ":" + std::to_string(svc.port());
  svc.set("/seriflist/?page=1",
          FakeService::ok("<img alt=\"a - Hatena Serif\" src=\"http://" + host +
                          "/images/cache/a.gif\"><img alt=\"b - Hatena Serif\" src=\"http://" +
                          FakeService::kHost +
                          "/images/cache/b.gif\"><img alt=\"c - Hatena Serif\" src=\"http://" +
                          host + "0/images/cache/c.gif\">"));

  ImagePtr a = s.fetchPicture();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->title, "a");
  ImagePtr b = s.fetchPicture();  // c names another port
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->title, "b");
  EXPECT_EQ(svc.targets().back(), "/images/cache/b.gif");
}

TEST_F(SerifSearch, APictureTooLargeToDecodeComesWithoutSurfaceAndOneLine) {
  svc.page(1, {{"bomb", "/images/cache/bomb.gif"}, {"good", "/images/cache/g.gif"}});
  svc.set("/images/cache/bomb.gif", FakeService::ok(sizedGif(65535, 65535, 65535, 65535)));

  ImagePtr bomb = s.fetchPicture();
  ImagePtr good = s.fetchPicture();
  EXPECT_EQ(out.take(),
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

TEST_F(SerifPass, FailuresInARowBackOffFromOneSecondDoublingToThirty) {
  svc.set("/seriflist/?page=1", kReset);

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
  // Two lines a failure: the request and why it failed.
  const std::string printed = out.take();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 14);
  EXPECT_EQ(printed.substr(0, printed.find('\n') + 1), "/seriflist/?page=1\n");

  // A response ends the back-off and the "ERROR"; the next failure starts again at 1 s.
  svc.page(1, {{"one", "/images/cache/1.gif"}, {"two", "/images/cache/2.gif"}});
  svc.set("/images/cache/2.gif", kReset);
  EXPECT_EQ(s.pass(), 1000u);  // the next picture due in 10 s: a second's sleep
  EXPECT_EQ(s.status(), "");
  EXPECT_EQ(s.reason(), "");
  ASSERT_NE(s.get(), nullptr);
  clock.advance(10001);
  EXPECT_EQ(s.pass(), 1000u);
  EXPECT_EQ(s.status(), "ERROR");
  // The reason behind "ERROR" is the failure's console line.
  const std::string again = out.take();
  EXPECT_EQ(again.substr(again.rfind('\n', again.size() - 2) + 1), s.reason() + "\n");
  EXPECT_NE(s.reason(), "/images/cache/2.gif");
}

// A proxy whose backend is down answers with an error page: that is no
// picture but a failing service, waited out as long as it asks; the picture
// shown stays, and the one asked for is asked for again.
TEST_F(SerifPass, AFailingServicesErrorPageIsWaitedOutAndThePictureAskedAgain) {
  svc.page(1, {{"a", "/images/cache/a.gif"}, {"b", "/images/cache/b.gif"}});
  svc.page(2, {{"z", "/images/cache/z.gif"}});
  EXPECT_EQ(s.pass(), 1000u);  // a picture shown: the next is due in 10 s
  ASSERT_NE(s.get(), nullptr);
  const ImagePtr a = s.get();
  svc.set("/images/cache/b.gif",
          {LoopbackServer::response("<html><body>502 Bad Gateway</body></html>", "",
                                    "HTTP/1.1 502 Bad Gateway"),
           Reply::kClose});
  clock.advance(10001);
  EXPECT_EQ(s.pass(), 1000u);
  EXPECT_EQ(s.get(), a);  // nothing swapped in
  EXPECT_EQ(s.status(), "ERROR");
  EXPECT_EQ(s.reason(), "502 Bad Gateway, retry in 1 s");
  svc.set("/images/cache/b.gif",
          {LoopbackServer::response("", "Retry-After: 6\r\n", "HTTP/1.1 503 Service Unavailable"),
           Reply::kClose});
  clock.advance(1000);
  EXPECT_EQ(s.pass(), 6000u);
  EXPECT_EQ(s.reason(), "503 Service Unavailable, retry in 6 s");
  clock.advance(5999);
  EXPECT_EQ(s.pass(), 1u);  // no request before it is over
  svc.set("/images/cache/b.gif", FakeService::ok(tinyGif()));
  clock.advance(1);
  EXPECT_EQ(s.pass(), 1000u);
  ASSERT_NE(s.get(), nullptr);
  EXPECT_EQ(s.get()->title, "b");
  EXPECT_NE(s.get()->surf, nullptr);
  EXPECT_EQ(s.status(), "");
  EXPECT_EQ(out.take(),
            "/seriflist/?page=1\n/images/cache/a.gif\n/images/cache/b.gif\n502 Bad Gateway, retry "
            "in 1 s\n/images/cache/b.gif\n503 Service Unavailable, retry in 6 "
            "s\n/seriflist/?page=2\n/images/cache/b.gif\n");  // after two, one request between
}

// Field lines with an empty name or a name with blanks are passed over: the
// picture comes all the same.
TEST_F(SerifSearch, OddFieldLinesAreNoBrokenResponse) {
  svc.page(1, {{"a", "/images/cache/a.gif"}});
  svc.set("/images/cache/a.gif",
          {LoopbackServer::response(tinyGif(), ": x\r\nX Y: z\r\n"), Reply::kClose});
  ImagePtr a = s.fetchPicture();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->surf, nullptr);
  EXPECT_EQ(out.take(), "/seriflist/?page=1\n/images/cache/a.gif\n");
}

TEST_F(SerifPass, AListPageUnreadableThreeTimesIsSkippedWithOneLine) {
  svc.set("/seriflist/?page=1", kUnreadable);
  svc.page(2, {{"two", "/images/cache/2.gif"}});

  // Unreadable, not fetched at all (does not count), unreadable twice more.
  EXPECT_EQ(s.pass(), 1000u);
  svc.set("/seriflist/?page=1", kReset);
  clock.advance(1000);
  EXPECT_EQ(s.pass(), 2000u);
  svc.set("/seriflist/?page=1", kUnreadable);
  clock.advance(2000);
  EXPECT_EQ(s.pass(), 4000u);
  clock.advance(4000);
  EXPECT_EQ(s.pass(), 8000u);  // skipped
  clock.advance(8000);
  EXPECT_EQ(s.pass(), 1000u);
  const std::string printed = out.take();
  const std::string unreadable = "/seriflist/?page=1\nmalformed header line: 'broken'\n";
  EXPECT_EQ(printed.substr(0, unreadable.size()), unreadable);
  const std::string tail = unreadable + unreadable +
                           "/seriflist/?page=1: skipped after 3 unreadable responses\n"
                           "/seriflist/?page=2\n/images/cache/2.gif\n";
  ASSERT_GE(printed.size(), tail.size());
  EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail);
  ASSERT_NE(s.get(), nullptr);
  EXPECT_EQ(s.get()->title, "two");
  EXPECT_EQ(s.status(), "");
}

// Passes as run() makes them, the clock moved on by each pass's wait, until
// `until` holds or `most` passes are made; gives the titles of the pictures
// swapped in, in order.
std::vector<std::string> runPasses(TestSerif& s, FakeClock& clock,
                                   const std::function<bool()>& until, int most = 5000) {
  std::vector<std::string> titles;
  ImagePtr last = s.get();
  for (int i = 0; i < most && !until(); ++i) {
    clock.advance(s.pass());
    ImagePtr now = s.get();
    if (now && now != last) titles.push_back(now->title);
    last = now;
  }
  return titles;
}

// The lines of `out` that are neither requests nor the lines about list pages.
std::vector<std::string> failureLines(const std::string& out) {
  std::vector<std::string> got;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    if (line[0] != '/') got.push_back(line);
    at = end + 1;
  }
  return got;
}

// A list page whose response cannot be read is skipped at the third; one
// that brought no usable response is asked for again however often it fails.
TEST(SerifOutage, EachFailureOfAListPageIsJudgedByWhatArrived) {
  const struct {
    const char* name;
    Reply reply;
    std::string text;
    bool unreadable;
    bool late = false;  // the whole-response deadline passes once the request has come
  } cases[] = {
      {"reset", kReset, "unable to read from stream: Connection reset by peer (104)", false},
      {"empty reply", {"", Reply::kClose}, "Empty reply from server", false},
      {"body cut off",
       {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<html>", Reply::kClose},
       "not enough data in stream",
       false},
      {"chunked body cut off",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\n<html>\r\n", Reply::kClose},
       "not enough data in stream",
       false},
      {"silence", {"", Reply::kStall}, "unable to read from stream: timed out after 50 ms", false},
      {"malformed", kUnreadable, "malformed header line: 'broken'", true},
      {"a line over 100 KiB",
       {"HTTP/1.1 200 OK\r\nX: " + std::string(102400, 'x') + "\r\n\r\n", Reply::kClose},
       "response line over 102400 bytes",
       true},
      {"a body over 8 MiB",
       {"HTTP/1.1 200 OK\r\nContent-Length: 8388609\r\n\r\n<html>", Reply::kClose},
       "response body over 8388608 bytes",
       true},
      {"the deadline passed while bytes came",
       {"HTTP/1.1 200 OK\r\n", Reply::kStall},
       "response not complete after 60000 ms",
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService svc;
    svc.set("/seriflist/?page=1", c.reply);
    FakeClock clock(1000);
    ConsoleLines out;
    TestSerif s(clock, FakeService::kHost, svc.port(), out.console());
    s.client().setTimeout(std::chrono::milliseconds(50));
    // The k-th request for page 1 starts at minute 2(k - 1), and the client's
    // clock stands at minute 2k once the server has it: a minute past its deadline.
    if (c.late)
      s.client().setClock([&svc] {
        const std::vector<std::string> t = svc.targets();
        return std::chrono::steady_clock::time_point(
            std::chrono::minutes(2 * std::count(t.begin(), t.end(), "/seriflist/?page=1")));
      });

    for (int i = 0; i < 5; ++i) clock.advance(s.pass());
    const std::string text = out.take();
    // An unreadable page: three lines and the skip, then page 2, empty here.
    EXPECT_EQ(failureLines(text), std::vector<std::string>(c.unreadable ? 3 : 5, c.text));
    std::vector<std::string> targets(c.unreadable ? 3 : 5, "/seriflist/?page=1");
    if (c.unreadable) targets.push_back("/seriflist/?page=2");
    EXPECT_EQ(svc.targets(), targets);
    EXPECT_EQ(text.find("skipped") != std::string::npos, c.unreadable) << text;
  }
}

// While every request fails, the picture due is asked for again, twice in a
// row and then once the next one, and neither counts against it; once the
// service is back, every picture of the page is shown, and only then the next
// page is asked for.
TEST(SerifOutage, AnOutageInTheMiddleOfAPageLosesNoPicture) {
  for (const Reply& down : {kReset, Reply{"", Reply::kClose}}) {
    SCOPED_TRACE(down.then == Reply::kReset ? "resets" : "empty replies");
    FakeService svc;
    const Links links = {{"a", "/images/cache/a.gif"},
                         {"b", "/images/cache/b.gif"},
                         {"c", "/images/cache/c.gif"},
                         {"d", "/images/cache/d.gif"}};
    svc.page(1, links);
    svc.page(2, {{"e", "/images/cache/e.gif"}});
    FakeClock clock(1000);
    ConsoleLines out;
    TestSerif s(clock, FakeService::kHost, svc.port(), out.console());
    std::vector<std::string> shown =
        runPasses(s, clock, [&] { return s.get() != nullptr && s.get()->title == "b"; });

    for (const char* t :
         {"/seriflist/?page=1", "/seriflist/?page=2", "/images/cache/a.gif", "/images/cache/b.gif",
          "/images/cache/c.gif", "/images/cache/d.gif", "/images/cache/e.gif"})
      svc.set(t, down);
    const size_t before = svc.server().requests().size();
    runPasses(s, clock, [&] { return svc.server().requests().size() == before + 12; });
    EXPECT_EQ(s.status(), "ERROR");
    svc.page(1, links);
    svc.page(2, {{"e", "/images/cache/e.gif"}});
    for (const std::string& t :
         runPasses(s, clock, [&] { return s.get() != nullptr && s.get()->title == "e"; }))
      shown.push_back(t);
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    const std::string text = out.take();
    EXPECT_EQ(text.find("given up"), std::string::npos) << text;
    EXPECT_EQ(text.find("skipped"), std::string::npos) << text;
    // In the outage: c, c, then d to see whether the service answers; c again.
    const std::vector<std::string> targets = svc.targets();
    EXPECT_EQ(std::vector<std::string>(targets.begin() + static_cast<long>(before),
                                       targets.begin() + static_cast<long>(before) + 7),
              (std::vector<std::string>{"/images/cache/c.gif", "/images/cache/c.gif",
                                        "/images/cache/d.gif", "/images/cache/c.gif",
                                        "/images/cache/c.gif", "/images/cache/d.gif",
                                        "/images/cache/c.gif"}));
  }
}

// A picture that fails while the service answers the request made in between
// is given up at its third failure, so that it cannot hold the show; the one
// in between is the next picture, or the next list page after the last one.
TEST(SerifOutage, APictureThatAloneFailsIsGivenUpAtItsThirdTry) {
  const struct {
    const char* name;
    Links page1;
    std::vector<std::string> shown, targets;
  } cases[] = {
      {"the next picture in between",
       {{"a", "/images/cache/a.gif"}, {"b", "/images/cache/b.gif"}, {"c", "/images/cache/c.gif"}},
       {"a", "c", "z"},
       {"/seriflist/?page=1", "/images/cache/a.gif", "/images/cache/b.gif", "/images/cache/b.gif",
        "/images/cache/c.gif", "/images/cache/b.gif", "/seriflist/?page=2", "/images/cache/z.gif"}},
      {"the next list page in between",
       {{"a", "/images/cache/a.gif"}, {"b", "/images/cache/b.gif"}},
       {"a", "z"},
       {"/seriflist/?page=1", "/images/cache/a.gif", "/images/cache/b.gif", "/images/cache/b.gif",
        "/seriflist/?page=2", "/images/cache/b.gif", "/images/cache/z.gif"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService svc;
    svc.page(1, c.page1);
    svc.page(2, {{"z", "/images/cache/z.gif"}});
    svc.set("/images/cache/b.gif", kReset);
    FakeClock clock(1000);
    ConsoleLines out;
    TestSerif s(clock, FakeService::kHost, svc.port(), out.console());
    EXPECT_EQ(runPasses(s, clock, [&] { return s.get() != nullptr && s.get()->title == "z"; }),
              c.shown);
    const std::string text = out.take();
    EXPECT_EQ(failureLines(text),
              (std::vector<std::string>(
                  3, "unable to read from stream: Connection reset by peer (104)")));
    EXPECT_NE(text.find("\n/images/cache/b.gif: given up after 3 tries\n"), std::string::npos)
        << text;
    EXPECT_EQ(svc.targets(), c.targets);
  }
}

// The outage ends just before the request that asks whether the service
// answers: that one is answered, and so is the picture asked for again after it.
TEST_F(SerifPass, AnOutageThatEndsAtTheRequestInBetweenLosesNothing) {
  const Links links = {
      {"a", "/images/cache/a.gif"}, {"b", "/images/cache/b.gif"}, {"c", "/images/cache/c.gif"}};
  svc.page(1, links);
  std::vector<std::string> shown =
      runPasses(s, clock, [&] { return s.get() != nullptr && s.get()->title == "a"; });
  svc.set("/images/cache/b.gif", kReset);
  svc.set("/images/cache/c.gif", kReset);
  runPasses(s, clock, [&] { return svc.server().requests().size() == 4; });  // b twice
  svc.page(1, links);
  for (const std::string& t :
       runPasses(s, clock, [&] { return svc.server().requests().size() == 6; }))
    shown.push_back(t);
  EXPECT_EQ(shown, (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(svc.targets(),
            (std::vector<std::string>{"/seriflist/?page=1", "/images/cache/a.gif",
                                      "/images/cache/b.gif", "/images/cache/b.gif",
                                      "/images/cache/c.gif", "/images/cache/b.gif"}));
  EXPECT_EQ(out.take().find("given up"), std::string::npos);
}

TEST_F(SerifPass, AnUnreadablePictureIsDroppedAtOnce) {
  svc.page(1, {{"a", "/images/cache/a.gif"}, {"b", "/images/cache/b.gif"}});
  svc.set("/images/cache/a.gif", kUnreadable);
  EXPECT_EQ(runPasses(s, clock, [&] { return s.get() != nullptr; }), std::vector<std::string>{"b"});
  EXPECT_EQ(out.take(),
            "/seriflist/?page=1\n/images/cache/a.gif\nmalformed header line: 'broken'\n"
            "/images/cache/b.gif\n");
}

// An empty picture body drops the picture, as ever, but starts or lengthens
// the back-off as a failure does: such a service is not asked ten times a second.
TEST_F(SerifPass, EmptyPictureBodiesBackOff) {
  svc.page(
      1,
      {{"e", "/images/cache/e.gif"}, {"f", "/images/cache/f.gif"}, {"g", "/images/cache/g.gif"}});
  svc.set("/images/cache/e.gif", FakeService::ok(""));
  svc.set("/images/cache/f.gif",
          {"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n", Reply::kClose});
  EXPECT_EQ(s.pass(), 1000u);
  EXPECT_EQ(s.status(), "ERROR");
  clock.advance(1000);
  EXPECT_EQ(s.pass(), 2000u);
  clock.advance(2000);
  EXPECT_EQ(s.pass(), 1000u);
  ASSERT_NE(s.get(), nullptr);
  EXPECT_EQ(s.get()->title, "g");
  EXPECT_EQ(s.status(), "");
  EXPECT_EQ(out.take(),
            "/seriflist/?page=1\n/images/cache/e.gif\n/images/cache/e.gif: empty body\n"
            "/images/cache/f.gif\n/images/cache/f.gif: empty body\n/images/cache/g.gif\n");
}

TEST_F(SerifSearch, ListPagesMayBring8MiBPictures32MiB) {
  svc.page(1, {{"big", "/images/cache/big.gif"}});
  // A picture of 9 MiB (the tiny GIF and bytes after its end), within its bound.
  const std::string big = tinyGif() + std::string(9 << 20, 'x');
  svc.set("/images/cache/big.gif", FakeService::ok(big));
  // A list page and a picture one byte over their bounds, said by Content-Length.
  svc.set("/seriflist/?page=2",
          {"HTTP/1.1 200 OK\r\nContent-Length: 8388609\r\n\r\n<html>", Reply::kClose});

  ImagePtr im = s.fetchPicture();
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->gif.size(), big.size());
  EXPECT_NE(im->surf, nullptr);
  EXPECT_EQ(errorOf([&] { s.fetchPicture(); }), "response body over 8388608 bytes");
  svc.page(2, {{"huge", "/images/cache/huge.gif"}});
  svc.set("/images/cache/huge.gif",
          {"HTTP/1.1 200 OK\r\nContent-Length: 33554433\r\n\r\nGIF89a", Reply::kClose});
  EXPECT_EQ(errorOf([&] { s.fetchPicture(); }), "response body over 33554432 bytes");
}

TEST_F(SerifSearch, ARequestMayTakeAMinuteInAll) {
  svc.set("/seriflist/?page=1", {"HTTP/1.1 200 OK\r\n", Reply::kStall});
  // The client's clock: the request starts at 0 and every later look is a minute on.
  int looks = 0;
  s.client().setClock([&looks] {
    return std::chrono::steady_clock::time_point(std::chrono::minutes(looks++ == 0 ? 0 : 1));
  });

  EXPECT_EQ(errorOf([&] { s.fetchPicture(); }), "response not complete after 60000 ms");
  EXPECT_EQ(out.take(), "/seriflist/?page=1\n");
}

// The 30 s after an empty page are counted across the wrap of the clock, from
// a page that came back just before it and from one that came back at 0.
TEST(SerifWrap, TheBackOffAfterAnEmptyPageLastsAcrossTheWrap) {
  for (uint32_t at : {4294952296u, 4294967295u, 0u}) {
    SCOPED_TRACE(at);
    FakeService svc;
    FakeClock clock(at - 1000);
    ConsoleLines out;
    TestSerif s(clock, FakeService::kHost, svc.port(), out.console());
    EXPECT_EQ(s.status(), "");  // frames have run for a while
    clock.set(at);
    EXPECT_EQ(s.fetchPicture(), nullptr);  // page 1 has no pictures
    EXPECT_EQ(s.status(), "ERROR");
    for (uint32_t later : {1u, 15000u, 29999u}) {
      clock.set(at + later);
      EXPECT_EQ(s.fetchPicture(), nullptr) << later;
      EXPECT_EQ(s.status(), "ERROR") << later;
    }
    EXPECT_EQ(svc.server().requests().size(), 1u);
    svc.page(1, {{"one", "/images/cache/1.gif"}});
    clock.set(at + 30001);
    EXPECT_NE(s.fetchPicture(), nullptr);
    EXPECT_EQ(out.take(),
              "/seriflist/?page=1\n/seriflist/?page=1: no pictures\n/seriflist/?page=1\n"
              "/images/cache/1.gif\n");
  }
}

// A request that begins when the clock reads 0 is under way all the same.
TEST(SerifWrap, ARequestBeginningAtZeroIsUnderWay) {
  FakeClock clock(0);
  ConsoleLines out;
  TestSerif s(clock, FakeService::kHost, 80, out.console());
  std::string seen;
  s.answer = [&](const std::string&) {
    clock.set(1000);  // past the first 500 ms, in which the status is empty
    seen = s.status();
    return responseOf("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  };
  EXPECT_EQ(s.fetchPicture(), nullptr);
  EXPECT_EQ(seen, "LOADING.........");  // under way since 1 ms, the 0 kept as 1
  EXPECT_EQ(s.status(), "ERROR");       // no longer loading; the page had no pictures
}

// The next picture comes on the first pass after the interval, also when the
// clock wraps in it: not at once (the swap's time plus the interval wraps
// round) and not never (the clock wraps before passing that sum).
TEST(SerifWrap, TheIntervalIsCountedAcrossTheWrap) {
  const struct {
    uint32_t swapped;
    int32_t speed;
  } cases[] = {
      {1000, 10000},         // no wrap
      {4294952296u, 20000},  // the sum wraps round: 5000
      {4294957246u, 10000},  // the sum is 4294967246: the pass at 4294967196 is
                             // before it, the one at 50 after the wrap
      {4294967295u, 5000},
  };
  FakeService svc(true);  // every page has pictures
  for (const auto& c : cases) {
    SCOPED_TRACE(c.swapped);
    FakeClock clock(c.swapped);
    ConsoleLines out;
    TestSerif s(clock, FakeService::kHost, svc.port(), out.console());
    s.setInterval(c.speed);
    EXPECT_EQ(s.pass(), 1000u);  // the first picture: the next due after the interval
    const ImagePtr first = s.get();
    ASSERT_NE(first, nullptr);
    uint32_t waited = 0;
    while (s.get() == first && waited < 60000) {
      clock.advance(100);
      waited += 100;
      s.pass();
    }
    EXPECT_EQ(waited, static_cast<uint32_t>(c.speed) + 100);
  }
}

}  // namespace

}  // namespace orvane
