// The picture service of the fetcher's tests, on a LoopbackServer. page() and
// set() may be called while a fetcher thread makes requests. Header-only;
// link orvane_testsupport.
#ifndef ORVANE_TESTS_SUPPORT_FAKE_SERVICE_H_
#define ORVANE_TESTS_SUPPORT_FAKE_SERVICE_H_

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/loopback_server.h"
#include "support/tiny_gif.h"

namespace orvane {

// List pages and pictures by request target. A list page nobody set has no
// pictures; an endless service gives every list page three pictures and
// every picture the tiny GIF. Anything else is a 404 with a body.
class FakeService {
 public:
  static constexpr char kHost[] = "127.0.0.1";
  using Reply = LoopbackServer::Reply;
  using Links = std::vector<std::pair<std::string, std::string>>;  // title, path

  // A 200 response with `body`, after which the server closes the connection.
  static Reply ok(const std::string& body) {
    return {LoopbackServer::response(body, "Connection: close\r\n"), Reply::kClose};
  }

  explicit FakeService(bool endless = false)
      : endless_(endless),
        server_([this](const std::string& request) { return answer(request); }) {}

  int port() const { return server_.port(); }
  const LoopbackServer& server() const { return server_; }

  // List page n with these links; each picture serves the tiny GIF until set otherwise.
  void page(int n, const Links& links) {
    set(listPath(n), ok(markup(links)));
    for (const auto& l : links) set(l.second, ok(tinyGif()));
  }
  void set(const std::string& target, Reply r) {
    std::lock_guard<std::mutex> lock(mu_);
    replies_[target] = std::move(r);
  }

  // The request targets received so far, in order.
  std::vector<std::string> targets() const {
    std::vector<std::string> t;
    for (const std::string& r : server_.requests()) t.push_back(target(r));
    return t;
  }

  static std::string listPath(int n) { return "/seriflist/?page=" + std::to_string(n); }

 private:
  static std::string target(const std::string& request) {
    size_t a = request.find(' ') + 1;
    return request.substr(a, request.find(' ', a) - a);
  }

  static std::string markup(const Links& links) {
    std::string s =
        "<html><body><div id=\"header\"><img src=\"/logo.gif\" alt=\"Hatena Serif\"></div><ul>\n";
    for (const auto& l : links)
      s += "<li><a href=\"/x/\"><img alt=\"" + l.first + " - Hatena Serif\" src=\"http://" + kHost +
           l.second + "\" width=\"3\" height=\"2\"></a></li>\n";
    return s + "</ul></body></html>\n";
  }

  Reply answer(const std::string& request) {
    const std::string t = target(request);
    {
      std::lock_guard<std::mutex> lock(mu_);
      auto it = replies_.find(t);
      if (it != replies_.end()) return it->second;
    }
    const std::string list = "/seriflist/?page=";
    if (t.compare(0, list.size(), list) == 0) {
      if (!endless_) return ok(markup({}));
      const std::string n = t.substr(list.size());
      return ok(markup({{"a" + n, "/images/cache/p" + n + "/a.gif"},
                        {"b" + n, "/images/cache/p" + n + "/b.gif"},
                        {"c" + n, "/images/cache/p" + n + "/c.gif"}}));
    }
    if (endless_ && t.compare(0, 14, "/images/cache/") == 0) return ok(tinyGif());
    return {LoopbackServer::response("<html>Not Found</html>", "Connection: close\r\n",
                                     "HTTP/1.1 404 Not Found"),
            Reply::kClose};
  }

  const bool endless_;
  std::mutex mu_;
  std::map<std::string, Reply> replies_;
  LoopbackServer server_;  // last: its threads use the members above
};

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_FAKE_SERVICE_H_
