// The HTTP client's base: every GET and POST form, the query string, the
// common header lines and the opening of connections. The request line, the
// variant's own lines and the handling of the connection belong to Http09,
// Http10 and Http11, reached through get_ and post_.
#ifndef ORVANE_HTTP_HTTP_H_
#define ORVANE_HTTP_HTTP_H_

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "http/http_error.h"
#include "http/http_response.h"
#include "http/socket_stream.h"
#include "http/stream.h"

namespace orvane {

class Http {
 public:
  using Fields = std::map<std::string, std::string>;

  // Stores host and port; no lookup, no connection.
  Http(std::string host, int port);
  virtual ~Http() = default;
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // Every request returns the response whatever its status; errors (connect,
  // write, read) travel to the caller unchanged. One thread at a time; only
  // the calls below that say so are thread-safe.
  virtual HttpResponse get(const std::string& uri);
  // `q` is appended after "?" unencoded.
  virtual HttpResponse get(const std::string& uri, const std::string& q);
  virtual HttpResponse get(const std::string& uri, const Fields& q);
  // `q` is the body, unchanged.
  virtual HttpResponse post(const std::string& uri, const std::string& q);
  virtual HttpResponse post(const std::string& uri, const Fields& q);

  // "k=v&k2=v2" in the map's order, URI-encoded as a whole (so "&", "=" in
  // keys and values go unescaped). Throws "4invalid UTF-8 sequence".
  virtual std::string joinQuery(const Fields& q);
  // "Host: <host>\r\n" for port 80, else "Host: <host>:<port>\r\n" (RFC 9110 7.2;
  // the port as the connection uses it, its low 16 bits), then
  // "<name>: <value>\r\n" per entry of `header`.
  virtual std::string createCommonHeader();
  // A new connection to host and port (see SocketStream::connect for the errors).
  virtual std::unique_ptr<Stream> connect();

  // Bounds connecting, sending and each wait for bytes. Default 30 s.
  // Thread-safe; applies to connections already open too.
  void setTimeout(std::chrono::milliseconds t) { waiter_->setTimeout(t); }
  // Bounds a whole request: connecting, sending and the complete response.
  // Past it the request fails with HttpError "response not complete after
  // <n> ms". Default 120 s. Thread-safe; takes effect with the next request.
  void setDeadline(std::chrono::milliseconds t) { waiter_->setDeadline(t); }
  // The clock the deadline is measured on (tests let time pass without
  // waiting). Set it before the first request; not thread-safe.
  void setClock(std::function<Waiter::Clock::time_point()> now) {
    waiter_->setClock(std::move(now));
  }

  // What a response may take (see ResponseLimits and HttpResponse for the
  // errors): one line, default 100 KiB; the head, 300 KiB, and its header
  // lines, 1000 (interim heads and trailers included); the body in any
  // framing, 64 MiB. Thread-safe; each request reads them once, when it starts.
  void setMaxLineSize(std::size_t n) { maxLine_.store(n, std::memory_order_relaxed); }
  void setMaxHeadSize(std::size_t n) { maxHead_.store(n, std::memory_order_relaxed); }
  void setMaxFields(std::size_t n) { maxFields_.store(n, std::memory_order_relaxed); }
  void setMaxBodySize(std::size_t n) { maxBody_.store(n, std::memory_order_relaxed); }

  // Thread-safe, callable from any thread: the request in progress fails
  // promptly ("...: interrupted"), and so does every later one until resume().
  void interrupt() { waiter_->interrupt(); }
  void resume() { waiter_->resume(); }

  // Extra request header lines, name to value; empty after construction.
  Fields header;

 protected:
  virtual HttpResponse get_(const std::string& uri) = 0;
  virtual HttpResponse post_(const std::string& uri, const std::string& q) = 0;

  // One exchange over a connection of its own, closed afterwards.
  HttpResponse exchangeOnce(const std::string& request);

  // Reads one response from `s` within the limits set now.
  HttpResponse read(Stream& s) const;

  // connect(), the new stream reading through the buffer the client's last
  // one left (Stream::releaseBuffer); retire() takes it from a stream that is
  // done with. Requesting thread only.
  std::unique_ptr<Stream> open();
  void retire(Stream& s) { spare_ = s.releaseBuffer(); }

  // The deadline of one request counts from its construction to its end.
  class Exchange {
   public:
    explicit Exchange(Http& http) : waiter_(*http.waiter_) { waiter_.startDeadline(); }
    ~Exchange() { waiter_.stopDeadline(); }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

   private:
    Waiter& waiter_;
  };

  const std::string host_;
  const int port_;

 private:
  std::shared_ptr<Waiter> waiter_;
  Stream::Buffer spare_;  // the last connection's read buffer
  std::atomic<std::size_t> maxLine_{ResponseLimits().maxLine};
  std::atomic<std::size_t> maxHead_{ResponseLimits().maxHead};
  std::atomic<std::size_t> maxFields_{ResponseLimits().maxFields};
  std::atomic<std::size_t> maxBody_{ResponseLimits().maxBody};
};

}  // namespace orvane

#endif  // ORVANE_HTTP_HTTP_H_
