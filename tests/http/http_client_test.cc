// The request texts of every variant and the connection errors, against the
// loopback server.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "http/http09.h"
#include "http/http10.h"
#include "http/http11.h"
#include "support/error_text.h"
#include "support/loopback_server.h"

#ifdef _WIN32
#include <winsock2.h>  // WSAECONNREFUSED
#else
#include <arpa/inet.h>  // htonl
#include <unistd.h>
#endif

namespace orvane {

namespace {

using Reply = LoopbackServer::Reply;

enum Variant { k09, k10, k11, k11Close };

std::unique_ptr<Http> make(Variant v, const std::string& host, int port) {
  switch (v) {
    case k09:
      return std::make_unique<Http09>(host, port);
    case k10:
      return std::make_unique<Http10>(host, port);
    default: {
      auto h = std::make_unique<Http11>(host, port);
      h->close(v == k11Close);
      return h;
    }
  }
}

struct RequestCase {
  const char* name;
  Variant variant;
  std::function<void(Http&)> call;
  std::string expected;  // PORT stands for the server's port
};

const Http::Fields kEmpty;

const RequestCase kRequests[] = {
    {"0.9 get sends no header lines", k09,
     [](Http& h) {
       h.header["X-A"] = "1";
       h.get("/p");
     },
     "GET /p\r\n"},
    {"1.0 get", k10,
     [](Http& h) {
       h.header["X-A"] = "1";
       h.header["B"] = "2 3";
       h.get("/p");
     },
     "GET /p HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nB: 2 3\r\nX-A: 1\r\n\r\n"},
    {"1.0 post", k10, [](Http& h) { h.post("/p", "a=b"); },
     "POST /p HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nContent-Length: 3\r\n\r\na=b"},
    {"1.0 post, empty body", k10, [](Http& h) { h.post("/p", ""); },
     "POST /p HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nContent-Length: 0\r\n\r\n"},
    {"1.1 get", k11, [](Http& h) { h.get("/p"); },
     "GET /p HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nConnection: keep-alive\r\n\r\n"},
    {"1.1 get, close", k11Close,
     [](Http& h) {
       h.header["X-A"] = "1";
       h.get("/p");
     },
     "GET /p HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nX-A: 1\r\nConnection: close\r\n\r\n"},
    {"1.1 post carries 1.0", k11, [](Http& h) { h.post("/p", "a=b"); },
     "POST /p HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nConnection: keep-alive\r\nContent-Length: "
     "3\r\n\r\na=b"},
    {"text query goes unencoded", k10, [](Http& h) { h.get("/p", "a b"); },
     "GET /p?a b HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\n\r\n"},
    {"empty map query leaves a lone ?", k10, [](Http& h) { h.get("/p", kEmpty); },
     "GET /p? HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\n\r\n"},
    {"map query is encoded", k11Close,
     [](Http& h) { h.get("/seriflist/", Http::Fields{{"page", "2"}, {"t", "\xc3\xa9 &"}}); },
     "GET /seriflist/?page=2&t=%C3%A9%20& HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nConnection: "
     "close\r\n\r\n"},
    {"map body is encoded", k10, [](Http& h) { h.post("/p", Http::Fields{{"a", "x y"}}); },
     "POST /p HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nContent-Length: 7\r\n\r\na=x%20y"},
};

TEST(HttpClientTest, RequestTexts) {
  for (const auto& c : kRequests) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(
        [](const std::string&) { return Reply{LoopbackServer::response("ok"), Reply::kClose}; });
    auto http = make(c.variant, "127.0.0.1", server.port());
    c.call(*http);
    ASSERT_EQ(server.requests().size(), 1u);
    std::string expected = c.expected;
    if (std::size_t at = expected.find("PORT"); at != std::string::npos)
      expected.replace(at, 4, std::to_string(server.port()));
    EXPECT_EQ(server.requests()[0], expected);
  }
}

TEST(HttpClientTest, HostLineCarriesTheNameAndThePortTheConnectionUses) {
  LoopbackServer server(LoopbackServer::Script{{{LoopbackServer::response("ok")}}});
  Http10 http("localhost", server.port() + 65536);  // only the low 16 bits reach the socket
  EXPECT_EQ(http.get("/").messageBody, "ok");
  EXPECT_EQ(server.requests().at(0),
            "GET / HTTP/1.0\r\nHost: localhost:" + std::to_string(server.port()) + "\r\n\r\n");
}

TEST(HttpClientTest, JoinQueryEncodesThePairsAsAWhole) {
  Http10 http("127.0.0.1", 80);
  const std::pair<Http::Fields, std::string> cases[] = {
      {{}, ""},
      {{{"page", "2"}}, "page=2"},
      {{{"a", "x y"}, {"b", "\xc3\xa9"}}, "a=x%20y&b=%C3%A9"},
      {{{"k", "v&w=1"}}, "k=v&w=1"},  // not escaped one by one: the server sees two pairs
  };
  for (const auto& [q, qs] : cases) EXPECT_EQ(http.joinQuery(q), qs);
  EXPECT_THROW(http.joinQuery({{"k", "\xff"}}), std::runtime_error);
}

TEST(HttpClientTest, CommonHeaderIsTheHostLineAndOneLinePerEntry) {
  Http10 http("example.test", 80);
  EXPECT_EQ(http.createCommonHeader(), "Host: example.test\r\n");
  http.header["X-A"] = "1";
  http.header["B"] = "two words";
  EXPECT_EQ(http.createCommonHeader(), "Host: example.test\r\nB: two words\r\nX-A: 1\r\n");
}

TEST(HttpClientTest, TheHostLineNamesThePortUnlessItIs80) {
  const struct {
    int port;
    const char* line;
  } cases[] = {
      {80, "Host: example.test\r\n"},         {8080, "Host: example.test:8080\r\n"},
      {1, "Host: example.test:1\r\n"},        {443, "Host: example.test:443\r\n"},
      {80 + 65536, "Host: example.test\r\n"},  // the connection's port: the low 16 bits
  };
  for (const auto& c : cases) {
    Http10 http("example.test", c.port);
    EXPECT_EQ(http.createCommonHeader(), c.line) << c.port;
  }
}

TEST(HttpClientTest, Http09ReadsTheBareBody) {
  LoopbackServer server(LoopbackServer::Script{{{"line one\r\nline two", Reply::kClose}}});
  Http09 http("127.0.0.1", server.port());
  HttpResponse r = http.get("/");
  EXPECT_EQ(r.messageBody, "line one\nline two");
  EXPECT_EQ(r.statusLine, "");
}

TEST(HttpClientTest, Http09HasNoPost) {
  LoopbackServer server(LoopbackServer::Script{});
  Http09 http("127.0.0.1", server.port());
  EXPECT_EQ(errorOf([&] { http.post("/", "x"); }), "POST is not part of HTTP/0.9");
  EXPECT_EQ(server.connections(), 0u);
}

TEST(HttpClientTest, ResponsesOfAnyStatusAreReturned) {
  LoopbackServer server(LoopbackServer::Script{
      {{LoopbackServer::response("gone", "", "HTTP/1.0 404 Not Found"), Reply::kClose}}});
  Http10 http("127.0.0.1", server.port());
  HttpResponse r = http.get("/");
  EXPECT_EQ(r.code, "404");
  EXPECT_EQ(r.messageBody, "gone");
}

// A port the loopback server listened on and gave up again: connecting is refused.
int unusedPort() { return LoopbackServer(LoopbackServer::Script{}).port(); }

TEST(HttpClientTest, RefusedConnectionCarriesTheSystemError) {
#ifdef _WIN32
  const int refused = WSAECONNREFUSED;
#else
  const int refused = ECONNREFUSED;
#endif
  const int port = unusedPort();
  Http11 http("127.0.0.1", port);
  EXPECT_EQ(errorOf([&] { http.get("/"); }),
            "Unable to connect socket to 127.0.0.1:" + std::to_string(port) + ": " +
                std::system_category().message(refused) + " (" + std::to_string(refused) + ")");
  EXPECT_FALSE(http.alive());
}

// A resolver that answers only when the test lets it: it says it has begun and
// waits until released. The state outlives each test, for a lookup that does.
struct HeldLookup {
  std::mutex mutex;
  std::condition_variable changed;
  bool begun = false;
  bool mayEnd = false;
  std::atomic<bool> begunSeen{false};  // read by a clock without the lock
};
HeldLookup held;
std::string heldLookup(const std::string&, std::uint32_t* addr) {
  std::unique_lock<std::mutex> lock(held.mutex);
  held.begun = true;
  held.begunSeen = true;
  held.changed.notify_all();
  held.changed.wait(lock, [] { return held.mayEnd; });
  *addr = htonl(INADDR_LOOPBACK);
  return "";
}
std::string failedLookup(const std::string& host, std::uint32_t*) {
  return "Unable to resolve host '" + host + "'";
}

// Each way of ending a wait for a name lookup that never answers.
TEST(HttpClientTest, InterruptTimeOutAndDeadlineEndANameLookupThatDoesNotAnswer) {
  struct Case {
    const char* what;
    std::function<void(Http11&)> setUp;  // before the request
    bool interrupt;                      // interrupt() once the lookup has begun
    std::string error;
  };
  const Waiter::Clock::time_point t0 = Waiter::Clock::now();
  const Case cases[] = {
      {"interrupt", [](Http11&) {}, true, "Unable to resolve host 'slow.invalid': interrupted"},
      {"time-out", [](Http11& h) { h.setTimeout(std::chrono::milliseconds(100)); }, false,
       "Unable to resolve host 'slow.invalid': timed out after 100 ms"},
      // The deadline's clock jumps past it once the lookup has begun.
      {"deadline",
       [t0](Http11& h) {
         h.setDeadline(std::chrono::milliseconds(200));
         h.setClock([t0] { return t0 + std::chrono::seconds(held.begunSeen ? 10 : 0); });
       },
       false, "response not complete after 200 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard<std::mutex> lock(held.mutex);
      held.begun = held.mayEnd = false;
      held.begunSeen = false;
    }
    SocketStream::setLookup(heldLookup);
    Http11 http("slow.invalid", 80);
    c.setUp(http);
    std::thread quitter([&] {
      if (!c.interrupt) return;
      std::unique_lock<std::mutex> lock(held.mutex);
      held.changed.wait(lock, [] { return held.begun; });
      http.interrupt();
    });
    EXPECT_EQ(errorOf([&] { http.get("/"); }), c.error);
    quitter.join();
    SocketStream::setLookup(nullptr);
    // The lookup ends on its own thread, forgotten.
    std::unique_lock<std::mutex> lock(held.mutex);
    held.changed.wait(lock, [] { return held.begun; });
    held.mayEnd = true;
    held.changed.notify_all();
  }
}

TEST(HttpClientTest, AFailedLookupGivesItsText) {
  SocketStream::setLookup(failedLookup);
  Http11 http("nowhere.invalid", 80);
  EXPECT_EQ(errorOf([&] { http.get("/"); }), "Unable to resolve host 'nowhere.invalid'");
  SocketStream::setLookup(nullptr);
}

TEST(HttpClientTest, WritingToAClosedPeerIsAnErrorNotASignal) {
  LoopbackServer server(LoopbackServer::Script{});  // reads one request, then closes
  Http10 http("127.0.0.1", server.port());
  std::unique_ptr<Stream> ss = http.connect();
  ss->write("GET / HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(server.waitForClosed(1));
  std::string error;
  for (int i = 0; i < 1000 && (error.empty() || error == "no error"); ++i)
    error = errorOf([&] { ss->write(std::string(4096, 'x')); });
  EXPECT_EQ(error, "unable to write to stream");
}

}  // namespace

}  // namespace orvane
