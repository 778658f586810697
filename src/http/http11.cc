#include "http/http11.h"

namespace orvane {

HttpResponse Http11::get_(const std::string& uri) {
  // Written into the text the last request left, whose room stays: on a held
  // connection the common header is the request's one allocation.
  request_.assign("GET ").append(uri).append(" HTTP/1.1\r\n").append(createCommonHeader());
  request_.append("Connection: ").append(close_ ? "close" : "keep-alive").append("\r\n\r\n");
  return exchange(request_, true);
}

HttpResponse Http11::post_(const std::string& uri, const std::string& q) {
  return exchange("POST " + uri + " HTTP/1.0\r\n" + createCommonHeader() +
                      "Connection: " + (close_ ? "close" : "keep-alive") +
                      "\r\nContent-Length: " + std::to_string(q.size()) + "\r\n\r\n" + q,
                  false);
}

void Http11::drop() {
  if (!ss_) return;
  ss_->close();
  retire(*ss_);
  ss_.reset();
}

HttpResponse Http11::exchangeOn(Stream& s, const std::string& request) {
  s.write(request);
  HttpResponse res = read(s);
  // A request that said "close" may not be followed by another on the same
  // connection, whatever the server answered.
  if (close_ || !res.persistent()) drop();
  return res;
}

HttpResponse Http11::exchange(const std::string& request, bool resendable) {
  Exchange deadline(*this);
  if (ss_ && !ss_->idle()) drop();  // closed by the server, or holding stray bytes
  const bool reused = ss_ != nullptr;
  if (!ss_) ss_ = open();
  const std::size_t seen = ss_->bytesSeen();
  // A request that may go again, lost by a held connection before one byte
  // of its answer came.
  auto unanswered = [&] { return resendable && reused && ss_->bytesSeen() == seen; };
  try {
    return exchangeOn(*ss_, request);
  } catch (const ConnectionLost&) {
    // Reset, refused or closed without one byte of an answer: the server had
    // closed the connection. Any HttpError is an answer, and stands.
    if (!unanswered()) {
      drop();
      throw;
    }
  } catch (...) {
    drop();  // the stream stands at an unknown position
    throw;
  }
  drop();
  ss_ = open();
  try {
    return exchangeOn(*ss_, request);
  } catch (...) {
    drop();
    throw;
  }
}

}  // namespace orvane
