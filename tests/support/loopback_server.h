// A fake HTTP server for tests, on 127.0.0.1 and a port the system picks.
//
// Each accepted connection is served on a thread of its own. The thread reads
// a request up to its empty line (a request line without a version, HTTP/0.9
// style, is a whole request by itself) plus a Content-Length body, records it,
// sends the reply that the script or the handler gives, and then keeps the
// connection for the next request, closes it, resets it or stalls, as the
// reply says. The destructor stops every thread promptly and joins them.
//
//   LoopbackServer server({{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}}});
//   Http11 http("127.0.0.1", server.port());
//   http.get("/");  // server.requests()[0] is the request text
#ifndef ORVANE_TESTS_SUPPORT_LOOPBACK_SERVER_H_
#define ORVANE_TESTS_SUPPORT_LOOPBACK_SERVER_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvane {

class LoopbackServer {
 public:
  struct Reply {
    enum Then {
      kKeepOpen,  // wait for the next request on this connection
      kClose,     // orderly close: the client sees the end of the stream
      kReset,     // abort (RST): the client's next receive fails
      kStall,     // send nothing more, keep reading, until the server stops
      kRepeat,    // send `more` again and again until the client goes or the server stops
    };
    // Implicit: {"bytes"}, {"bytes", kClose}, {"head", kRepeat, "chunk"}.
    Reply(std::string b = "", Then t = kKeepOpen, std::string m = "")
        : bytes(std::move(b)), then(t), more(std::move(m)) {}
    std::string bytes;
    Then then;
    std::string more;  // kRepeat: what follows `bytes` without end
  };
  // Connection k (in accept order) is served by script[k], one reply per
  // request. After a connection's last reply the server closes it; a
  // connection beyond the script has one request read and is then closed
  // without a reply.
  using Script = std::vector<std::vector<Reply>>;
  // Answers every request on every connection. Called on the connections'
  // threads, possibly at the same time for different connections; must not throw.
  using Handler = std::function<Reply(const std::string& request)>;

  explicit LoopbackServer(Script script);
  // `port` 0: one the system picks. Another port is bound with SO_REUSEADDR
  // (POSIX), so a server can follow one that just closed connections on it.
  explicit LoopbackServer(Handler handler, int port = 0);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // "HTTP/1.1 200 OK\r\nContent-Length: <n>\r\n" + fields + "\r\n" + body;
  // `fields` holds whole lines ("Connection: close\r\n").
  static std::string response(std::string_view body, std::string_view fields = "",
                              std::string_view statusLine = "HTTP/1.1 200 OK");

  int port() const { return port_; }
  // Connections accepted so far.
  std::size_t connections() const;
  // Connections the server has finished (closed, reset, or ended by the client).
  std::size_t closed() const;
  // Every request received, in arrival order, byte for byte.
  std::vector<std::string> requests() const;
  // Block until n requests have arrived / n connections are finished; false
  // after a 10 s safety limit, so a broken test fails instead of hanging.
  bool waitForRequests(std::size_t n) const;
  bool waitForClosed(std::size_t n) const;

 private:
  using Socket = std::intptr_t;
  void start();
  void acceptLoop();
  void serve(Socket s, std::size_t index);
  bool readRequest(Socket s, std::string& pending, std::string& request);
  void finish(Socket s, bool reset);

  Script script_;
  Handler handler_;
  Socket listener_ = -1;
  int port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::set<Socket> open_;  // shut down by the destructor to wake their threads
  std::size_t accepted_ = 0;
  std::size_t finished_ = 0;
  std::vector<std::string> requests_;
  std::vector<std::thread> threads_;  // touched by the accept thread only
  std::thread acceptor_;
};

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_LOOPBACK_SERVER_H_
