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

namespace {

using Reply = LoopbackServer::Reply;
using Script = LoopbackServer::Script;

std::string ok(const std::string& body, const std::string& fields = "") {
  return LoopbackServer::response(body, fields);
}

TEST(Http11Test, StartsWithoutConnectionAskingForKeepAlive) {
  Http11 http("127.0.0.1", 80);
  EXPECT_FALSE(http.alive());
  EXPECT_FALSE(http.close());
  http.close(true);
  EXPECT_TRUE(http.close());
  EXPECT_FALSE(http.alive());
}

struct HeldCase {
  const char* name;
  bool close;            // the client's flag
  std::string response;  // the first response
  bool held;             // alive() afterwards
};

const HeldCase kHeld[] = {
    {"no Connection field", false, ok("one"), true},
    {"keep-alive", false, ok("one", "Connection: keep-alive\r\n"), true},
    {"Keep-Alive in mixed case", false, ok("one", "Connection: Keep-Alive\r\n"), true},
    {"close", false, ok("one", "Connection: close\r\n"), false},
    {"close asked and answered", true, ok("one", "Connection: close\r\n"), false},
    {"field name in other case is not looked at", true, ok("one", "connection: close\r\n"), true},
    {"keep-alive with a further token", false, ok("one", "Connection: keep-alive, Upgrade\r\n"),
     false},
    {"value is not trimmed", false, ok("one", "Connection:  keep-alive\r\n"), false},
    {"1.0 response without field, close asked", true,
     LoopbackServer::response("one", "", "HTTP/1.0 200 OK"), true},
};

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
    EXPECT_EQ(server.connections(), c.held ? 1u : 2u);
    const std::string line = c.close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    for (const auto& r : server.requests()) EXPECT_NE(r.find(line), std::string::npos) << r;
  }
}

TEST(Http11Test, AConnectionThatFailsToOpenIsNotHeld) {
  LoopbackServer server(Script{{{ok("one")}}});
  Http11 http("127.0.0.1", server.port());
  http.interrupt();
  EXPECT_EQ(errorOf([&] { http.get("/"); }), "Unable to connect socket: interrupted");
  EXPECT_FALSE(http.alive());
}

// A failed exchange leaves the stream at an unknown position: it is dropped,
// though the server would go on serving it ("stale").
struct FailedCase {
  const char* name;
  Reply second;
  std::string error;
};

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
    http.setTimeout(std::chrono::milliseconds(100));
    EXPECT_EQ(http.get("/1").messageBody, "one");
    EXPECT_EQ(errorOf([&] { http.get("/2"); }), c.error);
    EXPECT_FALSE(http.alive());
    EXPECT_EQ(http.get("/3").messageBody, "fresh");
    EXPECT_EQ(server.connections(), 2u);
  }
}

TEST(Http11Test, ABodyToTheEndOfTheConnectionDropsIt) {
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
  if (ntdll && GetProcAddress(ntdll, "wine_get_version")) GTEST_SKIP() << "wine hides resets";
  const int code = WSAECONNRESET;
#else
  const int code = ECONNRESET;
#endif
  const std::string reset = "unable to read from stream: " + std::system_category().message(code) +
                            " (" + std::to_string(code) + ")";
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
  LoopbackServer server(
      Script{{{"HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n0123456789", Reply::kClose}}});
  Http11 http("127.0.0.1", server.port());
  EXPECT_EQ(errorOf([&] { http.get("/"); }), "not enough data in stream");
}

TEST(Http11Test, SilenceEndsInATimeOut) {
  const Reply stalls[] = {{"", Reply::kStall}, {"HTTP/1.1 200 OK\r\n", Reply::kStall}};
  for (const auto& reply : stalls) {
    LoopbackServer server(Script{{reply}});
    Http11 http("127.0.0.1", server.port());
    http.setTimeout(std::chrono::milliseconds(50));
    EXPECT_EQ(errorOf([&] { http.get("/"); }), "unable to read from stream: timed out after 50 ms");
  }
}

TEST(Http11Test, InterruptEndsTheRequestInProgressAndLaterOnesUntilResumed) {
  LoopbackServer server(Script{{{"", Reply::kStall}}, {{ok("fresh")}}});
  Http11 http("127.0.0.1", server.port());
  std::string error;
  std::thread request([&] { error = errorOf([&] { http.get("/1"); }); });
  ASSERT_TRUE(server.waitForRequests(1));
  http.interrupt();
  request.join();
  EXPECT_EQ(error, "unable to read from stream: interrupted");
  EXPECT_EQ(errorOf([&] { http.get("/2"); }), "Unable to connect socket: interrupted");
  http.interrupt();  // twice is the same as once
  http.resume();
  EXPECT_EQ(http.get("/3").messageBody, "fresh");
}

TEST(Http11Test, InterruptCanComeFromAnyThreadAtAnyTime) {
  // No ordering between the two threads: the request either completes or
  // fails with an interruption, and never hangs.
  LoopbackServer server([](const std::string&) { return Reply{ok("x")}; });
  for (int i = 0; i < 20; ++i) {
    Http11 http("127.0.0.1", server.port());
    std::thread stopper([&] { http.interrupt(); });
    std::string error = errorOf([&] {
      for (;;) http.get("/");  // until the sticky interruption ends it
    });
    stopper.join();
    EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
  }
}

}  // namespace
