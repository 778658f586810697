// HTTP/1.1 GET (its POST carries "HTTP/1.0"), holding one connection across
// requests for as long as the responses allow it.
//
// A held connection is dropped, so that the next request connects afresh,
// when the response does not let it persist (HttpResponse::persistent: an
// HTTP/1.0 answer without keep-alive, a "close", a body that ran to the end of
// the connection); when the request itself asked for "close"; when an
// exchange on it fails (the stream then stands at an unknown position); and,
// checked without blocking before it is reused, when the server has closed it
// or sent bytes nobody asked for.
//
// A server may close a held connection just as the next request goes out; the
// check before reuse cannot see that. So a GET on a held connection that fails
// before the first byte of its response (a failed send, a reset, or the end of
// the stream) is sent once more on a new connection. A POST is never sent twice.
#ifndef ORVANE_HTTP_HTTP11_H_
#define ORVANE_HTTP_HTTP11_H_

#include <memory>
#include <string>

#include "http/http.h"

namespace orvane {

class Http11 : public Http {
 public:
  Http11(std::string host, int port) : Http(std::move(host), port) {}

  // True while a connection is held for the next request.
  bool alive() const { return ss_ != nullptr; }
  // True: requests send "Connection: close"; false (the default): "keep-alive".
  bool close() const { return close_; }
  // Takes effect with the next request; opens and closes nothing.
  void close(bool c) { close_ = c; }

 protected:
  HttpResponse get_(const std::string& uri) override;
  HttpResponse post_(const std::string& uri, const std::string& q) override;

 private:
  HttpResponse exchange(const std::string& request, bool resendable);
  HttpResponse exchangeOn(Stream& s, const std::string& request);
  void drop();

  std::unique_ptr<Stream> ss_;  // the held connection, or none
  bool close_ = false;
  std::string request_;  // the last GET's text, kept for its room
};

}  // namespace orvane

#endif  // ORVANE_HTTP_HTTP11_H_
