#include "http/http11.h"

#include "http/uri.h"

namespace {

bool keepAlive(const HttpResponse& res) {
  auto it = res.header.find("Connection");
  if (it == res.header.end()) return true;
  try {
    return lowerCase(it->second) == "keep-alive";
  } catch (const std::runtime_error&) {  // not UTF-8, so not keep-alive
    return false;
  }
}

}  // namespace

HttpResponse Http11::get_(const std::string& uri) {
  return exchange("GET " + uri + " HTTP/1.1\r\n" + createCommonHeader() +
                  "Connection: " + (close_ ? "close" : "keep-alive") + "\r\n\r\n");
}

HttpResponse Http11::post_(const std::string& uri, const std::string& q) {
  return exchange("POST " + uri + " HTTP/1.0\r\n" + createCommonHeader() +
                  "Connection: " + (close_ ? "close" : "keep-alive") +
                  "\r\nContent-Length: " + std::to_string(q.size()) + "\r\n\r\n" + q);
}

void Http11::drop() {
  if (!ss_) return;
  ss_->close();
  ss_.reset();
}

HttpResponse Http11::exchange(const std::string& request) {
  if (ss_ && !ss_->idle()) drop();  // closed by the server, or holding stray bytes
  if (!ss_) ss_ = connect();
  try {
    ss_->write(request);
    HttpResponse res(*ss_);
    if (res.endsWithStream() || !keepAlive(res)) drop();
    return res;
  } catch (...) {
    drop();  // the stream stands at an unknown position
    throw;
  }
}
