// Http11's held connection, and how every exchange is bounded: the state
// table, dropping a connection that can carry no further exchange, failing
// receives, time-outs and interruption.
#include "http/http11.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "support/error_text.h"
#include "support/loopback_server.h"

#ifdef _WIN32
// clang-format off
#include <winsock2.h>  // WSAECONNRESET; before windows.h
#include <windows.h>
// clang-format on
#endif

namespace orvane {

namespace {

using Reply = LoopbackServer::Reply;
using Script = LoopbackServer::Script;

// The fields are raw header lines, each ending in \r\n, that go into the response besides what the
// server helper writes itself.
std::string ok(const std::string& body, const std::string& fields = "") {
  return LoopbackServer::response(body, fields);
}

// Neither the constructor nor the close flag touches the network, so no server is needed: alive()
// is false before and after the flag changes.
TEST(Http11Test, StartsWithoutConnectionAskingForKeepAlive) {
  Http11 http("127.0.0.1", 80);
  EXPECT_FALSE(http.alive());
  EXPECT_FALSE(http.close());
  http.close(true);
  EXPECT_TRUE(http.close());
  EXPECT_FALSE(http.alive());
}

// One row of the state table: what the client asks for and what the server answers together decide
// whether the connection is kept.
struct HeldCase {
  const char* name;
  bool close;            // the client's flag
  std::string response;  // the first response
  bool held;             // alive() afterwards
};

// The rows cover both defaults: without a Connection field a 1.1 response keeps the connection and
// a 1.0 response ends it. A close from either side wins, and tokens are compared without regard to
// case or to the spaces around them.
const HeldCase kHeld[] = {
    {"no Connection field", false, ok("one"), true},
    {"keep-alive", false, ok("one", "Connection: keep-alive\r\n"), true},
    {"Keep-Alive in mixed case", false, ok("one", "Connection: Keep-Alive\r\n"), true},
    {"close", false, ok("one", "Connection: close\r\n"), false},
    {"close asked and answered", true, ok("one", "Connection: close\r\n"), false},
    {"close asked, the server says nothing: no request may follow", true, ok("one"), false},
    {"field name in any case", false, ok("one", "connection: CLOSE\r\n"), false},
    {"keep-alive with a further token", false, ok("one", "Connection: keep-alive, Upgrade\r\n"),
     true},
    {"close among the tokens", false, ok("one", "Connection: Upgrade,close\r\n"), false},
    {"value is trimmed", false, ok("one", "Connection:  keep-alive \r\n"), true},
    {"1.0 response without field", false, LoopbackServer::response("one", "", "HTTP/1.0 200 OK"),
     false},
    {"1.0 response with keep-alive", false,
     LoopbackServer::response("one", "Connection: keep-alive\r\n", "HTTP/1.0 200 OK"), true},
};

// In a Script the outer list holds the connections in the order they are accepted, and each inner
// list the replies given on that connection, one per request. The body of the second answer
// therefore tells which connection carried it.
TEST(Http11Test, HeldConnectionStateTable) {
  for (const auto& c : kHeld) {
    SCOPED_TRACE(c.name);
    // A held connection answers "same"; a new one "fresh".
    LoopbackServer server(Script{{{c.response}, {ok("same")}}, {{ok("fresh")}}});
    Http11 http("127.0.0.1", server.port());
    http.close(c.close);
    EXPECT_EQ(http.get("/1").messageBody, "one");
    EXPECT_EQ(http.alive(), c.held);
    EXPECT_EQ(http.get("/2").messageBody, c.held ? "same" : "fresh");
    // The count confirms the body's evidence: a kept connection serves both requests, a dropped
    // one makes the client open a second.
    EXPECT_EQ(server.connections(), c.held ? 1u : 2u);
    const std::string line = c.close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    // The Connection line follows the client's own flag in both requests, whatever the server
    // answered to the first.
    for (const auto& r : server.requests()) EXPECT_NE(r.find(line), std::string::npos) << r;
  }
}

TEST(Http11Test, AConnectionThatFailsToOpenIsNotHeld) {
  LoopbackServer server(Script{{{ok("one")}}});
  Http11 http("127.0.0.1", server.port());
  // The interruption is sticky, so it is already in force when get() tries to connect, and the
  // request fails although the server is listening.
  http.interrupt();
  EXPECT_EQ(errorOf([&] { http.get("/"); }), "Unable to connect socket to 127.0.0.1:" +
                                                 std::to_string(server.port()) + ": interrupted");
  EXPECT_FALSE(http.alive());
}

// A failed exchange leaves the stream at an unknown position: it is dropped,
// though the server would go on serving it ("stale").
struct FailedCase {
  const char* name;
  // Answers the second request on the first connection, after a good exchange has made that
  // connection a held one.
  Reply second;
  std::string error;
};

// The second row announces 10 bytes, sends 3 and falls silent with the connection open, so only
// the time-out can end the read.
const FailedCase kFailed[] = {
    {"malformed response", {"HTTP/1.1 200 OK\r\nBad\r\n\r\n"}, "malformed header line: 'Bad'"},
    {"body stalls",
     {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", Reply::kStall},
     "unable to read from stream: timed out after 100 ms"},
};

TEST(Http11Test, AFailedExchangeDropsTheConnection) {
  for (const auto& c : kFailed) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(Script{{{ok("one")}, c.second, {ok("stale")}}, {{ok("fresh")}}});
    Http11 http("127.0.0.1", server.port());
    // Matches the 100 ms in the expected text of the stalled row, and keeps that row from waiting
    // for the longer default.
    http.setTimeout(std::chrono::milliseconds(100));
    EXPECT_EQ(http.get("/1").messageBody, "one");
    EXPECT_EQ(errorOf([&] { http.get("/2"); }), c.error);
    EXPECT_FALSE(http.alive());
    EXPECT_EQ(http.get("/3").messageBody, "fresh");
    EXPECT_EQ(server.connections(), 2u);
  }
}

TEST(Http11Test, ABodyToTheEndOfTheConnectionDropsIt) {
  // Neither reply says where its body ends: the first has a head without a length or chunked
  // coding, the second has no head at all. Only the close marks the end, so nothing can follow on
  // the same connection.
  const Reply unframed[] = {{"HTTP/1.1 200 OK\r\n\r\nto the end", Reply::kClose},
                            {"bare body", Reply::kClose}};
  for (const auto& reply : unframed) {
    SCOPED_TRACE(reply.bytes);
    LoopbackServer server(Script{{reply}, {{ok("fresh")}}});
    Http11 http("127.0.0.1", server.port());
    http.get("/1");
    EXPECT_FALSE(http.alive());
    EXPECT_EQ(http.get("/2").messageBody, "fresh");
  }
}

// The state of a held connection is looked at when the next request is about to use it, not when
// the last response ends. That is why alive() is still true below in both cases, while the second
// request goes to a new connection.
TEST(Http11Test, AHeldConnectionIsCheckedBeforeReuse) {
  const struct {
    const char* name;
    Script script;
  } cases[] = {
      // the server closes after its only reply
      {"closed by the server", Script{{{ok("one")}}, {{ok("fresh")}}}},
      // bytes beyond the response would start the next one
      {"stray bytes", Script{{{ok("one") + "junk"}, {ok("stale")}}, {{ok("fresh")}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.script);
    Http11 http("127.0.0.1", server.port());
    EXPECT_EQ(http.get("/1").messageBody, "one");
    EXPECT_TRUE(http.alive());
    // Picks out the row in which the server closes after its single reply. Without this wait the
    // second request could go out before the close arrived, and the test would exercise the
    // resending of a lost GET instead of the check before reuse.
    if (c.script[0].size() == 1) {
      ASSERT_TRUE(server.waitForClosed(1));
    }
    EXPECT_EQ(http.get("/2").messageBody, "fresh");
    EXPECT_EQ(server.connections(), 2u);
  }
}

TEST(Http11Test, AResetConnectionIsAnErrorInEveryFraming) {
#ifdef _WIN32
  // wine (8.0) reports a connection reset by the peer as an orderly end of the
  // stream; Windows itself gives WSAECONNRESET.
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // The wine_get_version export exists only in wine's ntdll, so its presence tells wine from
  // Windows.
  if (ntdll && GetProcAddress(ntdll, "wine_get_version")) GTEST_SKIP() << "wine hides resets";
  const int code = WSAECONNRESET;
#else
  const int code = ECONNRESET;
#endif
  // The expected text is built from the system's own message for the code, since its wording
  // differs between platforms.
  const std::string reset = "unable to read from stream: " + std::system_category().message(code) +
                            " (" + std::to_string(code) + ")";
  // One partial response for each way a body can be delimited: by length, by chunks (64 is
  // hexadecimal, so 100 bytes are announced and 3 come), by the end of the connection, and without
  // any head. In the last two an orderly close would be a complete response, so a reset must not
  // be mistaken for one.
  const char* partial[] = {
      "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n64\r\nabc",
      "HTTP/1.1 200 OK\r\n\r\nabc",
      "bare body",
  };
  for (const char* bytes : partial) {
    SCOPED_TRACE(bytes);
    LoopbackServer server(Script{{{bytes, Reply::kReset}}});
    Http11 http("127.0.0.1", server.port());
    EXPECT_EQ(errorOf([&] { http.get("/"); }), reset);
    EXPECT_FALSE(http.alive());
  }
}

TEST(Http11Test, AnAnnouncedSizeIsNotTakenOnTrust) {
  // Announces 2,000,000,000 bytes but sends 10 and closes.
  const Reply big{"HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n0123456789", Reply::kClose};
  // Two connections are scripted because the first failure drops its connection.
  LoopbackServer server(Script{{big}, {big}});
  Http11 http("127.0.0.1", server.port());
  // The default bound is 67108864 bytes (64 MiB). The announced length alone exceeds it, so the
  // error names the bound and not the missing data.
  EXPECT_EQ(errorOf([&] { http.get("/"); }), "response body over 67108864 bytes");
  // The largest std::size_t takes the bound out of play, and the same reply now fails because the
  // data ends after 10 bytes.
  http.setMaxBodySize(static_cast<std::size_t>(-1));
  EXPECT_EQ(errorOf([&] { http.get("/"); }), "not enough data in stream");
}

// Each bound of the client reaches the reader, and fails with its own text.
TEST(Http11Test, TheClientsBoundsApplyToEachResponse) {
  // Each row lowers a single bound and leaves the others at their defaults, so the error can only
  // come from that one. In the line row, for example, "X: 0123456789abcdef" has 19 characters
  // against a bound of 16; in the body row "four" has 4 bytes against 3.
  const struct {
    const char* name;
    std::function<void(Http&)> set;
    std::string response;
    std::string error;
  } cases[] = {
      {"line", [](Http& h) { h.setMaxLineSize(16); }, ok("", "X: 0123456789abcdef\r\n"),
       "response line over 16 bytes"},
      {"head", [](Http& h) { h.setMaxHeadSize(40); }, ok("", "X: 0123456789abcdef\r\n"),
       "response head over 40 bytes"},
      {"fields", [](Http& h) { h.setMaxFields(1); }, ok("", "X: 1\r\n"),
       "response head over 1 fields"},
      {"body", [](Http& h) { h.setMaxBodySize(3); }, ok("four"), "response body over 3 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(Script{{{c.response}}});
    Http11 http("127.0.0.1", server.port());
    c.set(http);
    EXPECT_EQ(errorOf([&] { http.get("/"); }), c.error);
    EXPECT_FALSE(http.alive());
  }
}

// The server closes a held connection just as the next request goes out
// (after the check before reuse): a GET goes once more on a new connection.
TEST(Http11Test, AGetThatAHeldConnectionLosesIsSentAgainOnANewOne) {
  // In both variants the server reads the second request and ends the connection without sending a
  // byte, once in an orderly way and once with a reset.
  const Reply lost[] = {{"", Reply::kClose}, {"", Reply::kReset}};
  for (const auto& late : lost) {
    SCOPED_TRACE(late.then == Reply::kClose ? "closed" : "reset");
    LoopbackServer server(Script{{{ok("one")}, late}, {{ok("fresh")}}});
    Http11 http("127.0.0.1", server.port());
    EXPECT_EQ(http.get("/1").messageBody, "one");
    // Shows that the second request starts out on the held connection, which is the precondition
    // for the resend.
    EXPECT_TRUE(http.alive());
    EXPECT_EQ(http.get("/2").messageBody, "fresh");
    EXPECT_EQ(server.connections(), 2u);
    auto requests = server.requests();
    // The three are /1, then /2 on the held connection, then /2 again on the new one. The last two
    // must be identical, so the resend changes nothing in the request.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1], requests[2]);
  }
}

// In the first row the single resend is used up when the new connection closes as well. In the
// second a "fresh" answer is waiting on another connection, but the POST must not fetch it: the
// server may already have acted on the first copy.
TEST(Http11Test, NoRequestIsSentAThirdTimeNorAPostASecond) {
  const struct {
    const char* name;
    Script script;
    std::function<void(Http&)> second;
    std::size_t connections;
  } cases[] = {
      {"the new connection closes too",
       Script{{{ok("one")}, {"", Reply::kClose}}, {{"", Reply::kClose}}},
       [](Http& h) { h.get("/2"); }, 2},
      {"post", Script{{{ok("one")}, {"", Reply::kClose}}, {{ok("fresh")}}},
       [](Http& h) { h.post("/2", "a=b"); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.script);
    Http11 http("127.0.0.1", server.port());
    EXPECT_EQ(http.get("/1").messageBody, "one");
    EXPECT_EQ(errorOf([&] { c.second(http); }), "Empty reply from server");
    EXPECT_FALSE(http.alive());
    // Two connections mean one resend and one means none, which the error text alone could not
    // tell apart.
    EXPECT_EQ(server.connections(), c.connections);
  }
}

// A resend needs two things at once: the connection was a held one, and not a byte of the answer
// has come. Each row breaks one of them, and the "fresh" answer on the second connection must stay
// unused.
TEST(Http11Test, OnlyAHeldConnectionThatFailsBeforeAnyByteIsTriedAgain) {
  const struct {
    const char* name;
    Script script;
    std::string error;
  } cases[] = {
      {"a new connection", Script{{{"", Reply::kClose}}, {{ok("fresh")}}},
       "Empty reply from server"},
      {"a byte came",
       Script{{{ok("one")}, {"HTTP/1.1 200 OK\r\nContent-Le", Reply::kClose}}, {{ok("fresh")}}},
       "malformed header line: 'Content-Le'"},
      {"an answer that is not HTTP", Script{{{ok("one")}, {"HTTP/1.1\r\n\r\n"}}, {{ok("fresh")}}},
       "malformed status line: 'HTTP/1.1'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.script);
    Http11 http("127.0.0.1", server.port());
    // Only rows with more than one reply on the first connection make a held connection first; in
    // the other row /2 is the very first request and meets the close on a new connection.
    if (c.script[0].size() > 1) {
      EXPECT_EQ(http.get("/1").messageBody, "one");
    }
    EXPECT_EQ(errorOf([&] { http.get("/2"); }), c.error);
    EXPECT_EQ(server.connections(), 1u);
  }
}

// An HTTP/1.0 server that answers without a Connection field and closes at
// once: the connection is not held, so nothing races with the close.
TEST(Http11Test, AnHttp10AnswerWithoutKeepAliveEndsTheConnection) {
  LoopbackServer server(Script{
      {{LoopbackServer::response("one", "", "HTTP/1.0 200 OK"), Reply::kClose}}, {{ok("fresh")}}});
  Http11 http("127.0.0.1", server.port());
  EXPECT_EQ(http.get("/1").messageBody, "one");
  EXPECT_FALSE(http.alive());
  EXPECT_EQ(http.get("/2").messageBody, "fresh");
  EXPECT_EQ(server.connections(), 2u);
  // Exactly two requests show that /2 was sent once, straight to a new connection, and not lost on
  // the old one and repeated.
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(Http11Test, SilenceEndsInATimeOut) {
  // Silence before the first byte and silence in the middle of the head must end alike, with the
  // same text.
  const Reply stalls[] = {{"", Reply::kStall}, {"HTTP/1.1 200 OK\r\n", Reply::kStall}};
  for (const auto& reply : stalls) {
    LoopbackServer server(Script{{reply}});
    Http11 http("127.0.0.1", server.port());
    http.setTimeout(std::chrono::milliseconds(50));
    EXPECT_EQ(errorOf([&] { http.get("/"); }), "unable to read from stream: timed out after 50 ms");
  }
}

// The deadline bounds the whole response, though bytes keep coming.
TEST(Http11Test, ADeadlineEndsAResponseThatNeverCompletes) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  {
    SCOPED_TRACE("endless small chunks, default deadline on a clock that runs fast");
    // After the head the server sends the same complete one-byte chunk over and over. Data never
    // stops coming, so the time-out of silence cannot end the response.
    LoopbackServer server(Script{{{chunked, Reply::kRepeat, "1\r\nx\r\n"}}});
    Http11 http("127.0.0.1", server.port());
    // Each look at the clock moves it on by a second: 120 looks are 120 s.
    auto t = Waiter::Clock::now();
    // The lambda is mutable so that its own copy of t advances from call to call; the test reaches
    // the 120000 ms deadline without waiting two minutes.
    http.setClock([t]() mutable { return t += std::chrono::seconds(1); });
    EXPECT_EQ(errorOf([&] { http.get("/"); }), "response not complete after 120000 ms");
    EXPECT_FALSE(http.alive());
  }
  {
    SCOPED_TRACE("a stalled head, 50 ms deadline, time-out of silence 30 s");
    LoopbackServer server(Script{{{"HTTP/1.1 200 OK\r\n", Reply::kStall}}});
    Http11 http("127.0.0.1", server.port());
    // The shorter of the two limits decides, and the text names the deadline, not the silence.
    http.setDeadline(std::chrono::milliseconds(50));
    EXPECT_EQ(errorOf([&] { http.get("/"); }), "response not complete after 50 ms");
  }
}

TEST(Http11Test, InterruptEndsTheRequestInProgressAndLaterOnesUntilResumed) {
  LoopbackServer server(Script{{{"", Reply::kStall}}, {{ok("fresh")}}});
  Http11 http("127.0.0.1", server.port());
  std::string error;
  std::thread request([&] { error = errorOf([&] { http.get("/1"); }); });
  // Waits until the server has the whole request, so the interruption meets the client while it
  // reads. Any earlier and the error could be the one for connecting, as for /2 below.
  ASSERT_TRUE(server.waitForRequests(1));
  http.interrupt();
  // The join also makes it correct to read the error string, which the other thread writes.
  request.join();
  EXPECT_EQ(error, "unable to read from stream: interrupted");
  EXPECT_EQ(errorOf([&] { http.get("/2"); }), "Unable to connect socket to 127.0.0.1:" +
                                                  std::to_string(server.port()) + ": interrupted");
  http.interrupt();  // twice is the same as once
  // Interruptions are not counted: a single resume() undoes both calls, and the client can be used
  // again.
  http.resume();
  EXPECT_EQ(http.get("/3").messageBody, "fresh");
}

TEST(Http11Test, InterruptCanComeFromAnyThreadAtAnyTime) {
  // No ordering between the two threads: the request either completes or
  // fails with an interruption, and never hangs.
  LoopbackServer server([](const std::string&) { return Reply{ok("x")}; });
  // Repeated because each round lets the interruption land at a different point, such as before
  // the connection, during a read or between two requests.
  for (int i = 0; i < 20; ++i) {
    Http11 http("127.0.0.1", server.port());
    std::thread stopper([&] { http.interrupt(); });
    std::string error = errorOf([&] {
      for (;;) http.get("/");  // until the sticky interruption ends it
    });
    stopper.join();
    // Only the word is checked, since the rest of the text depends on whether connecting or
    // reading was interrupted.
    EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
  }
}

}  // namespace

}  // namespace orvane
