// The HTTP clients the HTTP benchmarks compare, shared by http_bench.cc and
// the peak-memory helper http_peak.cc. fetch() makes one GET of a file from
// 127.0.0.1 and returns the number of body bytes received (0 for anything but
// a 200 response).
#ifndef ORVANE_BENCH_HTTP_CLIENTS_H_
#define ORVANE_BENCH_HTTP_CLIENTS_H_

#include <curl/curl.h>

#include <cstddef>
#include <string>

#include "http/http11.h"

namespace orvane {

namespace bench {

class Client {
 public:
  explicit Client(std::string name) : name_(std::move(name)) {}
  virtual ~Client() = default;
  virtual std::size_t fetch() = 0;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class OrvaneClient : public Client {
 public:
  OrvaneClient(int port, std::string path, bool reuse)
      : Client("orvane"), http_("127.0.0.1", port), path_(path) {
    http_.close(!reuse);
  }
  std::size_t fetch() override {
    HttpResponse r = http_.get(path_);
    return r.code == "200" ? r.messageBody.size() : 0;
  }

 private:
  Http11 http_;
  std::string path_;
};

class CurlClient : public Client {
 public:
  enum Sink { kString, kDiscard };

  CurlClient(int port, const std::string& path, bool reuse, Sink sink)
      : Client(sink == kString ? "curl string" : "curl discard"),
        curl_(curl_easy_init()),
        sink_(sink) {
    url_ = "http://127.0.0.1:" + std::to_string(port) + path;
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    if (!reuse) {
      headers_ = curl_slist_append(nullptr, "Connection: close");
      curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
      curl_easy_setopt(curl_, CURLOPT_FORBID_REUSE, 1L);
    }
    if (sink == kString) {
      curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, append);
    } else {
      curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, discard);
      curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &discarded_);
    }
  }
  ~CurlClient() override {
    curl_easy_cleanup(curl_);
    curl_slist_free_all(headers_);
  }

  std::size_t fetch() override {
    std::string body;
    discarded_ = 0;
    if (sink_ == kString) curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
    long code = 0;
    if (curl_easy_perform(curl_) != CURLE_OK ||
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code != 200)
      return 0;
    return sink_ == kString ? body.size() : discarded_;
  }

 private:
  static std::size_t append(char* data, std::size_t size, std::size_t n, void* body) {
    static_cast<std::string*>(body)->append(data, size * n);
    return size * n;
  }
  static std::size_t discard(char*, std::size_t size, std::size_t n, void* count) {
    *static_cast<std::size_t*>(count) += size * n;
    return size * n;
  }

  CURL* curl_;
  curl_slist* headers_ = nullptr;
  std::string url_;
  Sink sink_;
  std::size_t discarded_ = 0;
};

}  // namespace bench

}  // namespace orvane

#endif  // ORVANE_BENCH_HTTP_CLIENTS_H_
