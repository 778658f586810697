// The HTTP client's base: every GET and POST form, the query string, the
// common header lines and the opening of connections. The request line, the
// variant's own lines and the handling of the connection belong to Http09,
// Http10 and Http11, reached through get_ and post_.
#ifndef ORVANE_HTTP_HTTP_H_
#define ORVANE_HTTP_HTTP_H_

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "http/http_error.h"
#include "http/http_response.h"
#include "http/socket_stream.h"
#include "http/stream.h"

class Http {
 public:
  using Fields = std::map<std::string, std::string>;

  // Stores host and port; no lookup, no connection.
  Http(std::string host, int port);
  virtual ~Http() = default;
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // Every request returns the response whatever its status; errors (connect,
  // write, read) travel to the caller unchanged. One thread at a time, except
  // for interrupt() and setTimeout().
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
  // "Host: <host>\r\n" (never the port), then "<name>: <value>\r\n" per entry of `header`.
  virtual std::string createCommonHeader();
  // A new connection to host and port (see SocketStream::connect for the errors).
  virtual std::unique_ptr<Stream> connect();

  // Bounds connecting, sending and each wait for bytes. Default 30 s.
  // Thread-safe; applies to connections already open too.
  void setTimeout(std::chrono::milliseconds t) { waiter_->setTimeout(t); }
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

  const std::string host_;
  const int port_;

 private:
  std::shared_ptr<Waiter> waiter_;
};

#endif  // ORVANE_HTTP_HTTP_H_
