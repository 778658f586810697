// Http11 GET against libcurl over loopback: the same local server in the same
// run, a 2 KB and a 1 MB body, the connection closed after every request.
//
// The server is a single thread that accepts one connection at a time, reads
// the request to its empty line, sends the whole response and closes: the
// cost of serving is the same for both clients and as small as can be.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "compare.h"
#include "http/http11.h"

namespace {

class BenchServer {
 public:
  explicit BenchServer(std::size_t bodySize) {
    response_ = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bodySize) +
                "\r\nConnection: close\r\n\r\n" + std::string(bodySize, 'x');
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 128);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
  }

  ~BenchServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    ::close(listener_);
  }

  int port() const { return port_; }

 private:
  void run() {
    std::string request;
    char buf[4096];
    while (!stop_) {
      int c = ::accept(listener_, nullptr, nullptr);
      if (c < 0) continue;
      request.clear();
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t r = ::recv(c, buf, sizeof buf, 0);
        if (r <= 0) break;
        request.append(buf, static_cast<std::size_t>(r));
      }
      for (std::size_t sent = 0; sent < response_.size();) {
        ssize_t r = ::send(c, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
        if (r <= 0) break;
        sent += static_cast<std::size_t>(r);
      }
      ::close(c);
    }
  }

  std::string response_;
  int listener_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void count(benchmark::State& state, std::size_t size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["req/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Http11Get(benchmark::State& state, std::size_t size) {
  BenchServer server(size);
  Http11 http("127.0.0.1", server.port());
  http.close(true);
  for (auto _ : state) {
    HttpResponse r = http.get("/picture.gif");
    if (r.messageBody.size() != size) state.SkipWithError("short body");
    benchmark::DoNotOptimize(r.messageBody.data());
  }
  count(state, size);
}

std::size_t append(char* data, std::size_t size, std::size_t n, void* body) {
  static_cast<std::string*>(body)->append(data, size * n);
  return size * n;
}

void BM_CurlGet(benchmark::State& state, std::size_t size) {
  BenchServer server(size);
  CURL* curl = curl_easy_init();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/picture.gif";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  for (auto _ : state) {
    std::string body;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl) != CURLE_OK || body.size() != size)
      state.SkipWithError("curl request failed");
    benchmark::DoNotOptimize(body.data());
  }
  curl_easy_cleanup(curl);
  count(state, size);
}

BENCHMARK_CAPTURE(BM_Http11Get, 2KB, 2048)->UseRealTime();
BENCHMARK_CAPTURE(BM_CurlGet, 2KB, 2048)->UseRealTime();
BENCHMARK_CAPTURE(BM_Http11Get, 1MB, 1 << 20)->UseRealTime();
BENCHMARK_CAPTURE(BM_CurlGet, 1MB, 1 << 20)->UseRealTime();

ORVANE_COMPARE("http 2KB", "BM_Http11Get/2KB/real_time", "BM_CurlGet/2KB/real_time");
ORVANE_COMPARE("http 1MB", "BM_Http11Get/1MB/real_time", "BM_CurlGet/1MB/real_time");

}  // namespace
