// The HTTP clients the HTTP benchmarks compare, shared by http_bench.cc and
// the helper http_probe.cc. fetch() makes one GET of a file from 127.0.0.1
// and returns the number of body bytes received (0 for anything but a 200
// response, or a body it could not frame).
//
//   raw per request  the practical limit of a client that keeps the body: a
//                 blocking socket, the request written by hand, every byte
//                 received into one buffer allocated for the request at the
//                 size the benchmark knows the response has (body and head;
//                 chunked: and the framing), no parsing beyond finding where
//                 the response ends. A chunked body stays framed in the
//                 buffer: the figure is the cost of receiving it, and
//                 removing the framing is the client's own work on top.
//   raw preallocated  the same into one buffer allocated and written once,
//                 before the first request, and used by every request: the
//                 cost of receiving alone, with no page made for the body.
//   orvane        Http11, its body in HttpResponse::messageBody.
//   curl discard  libcurl at its best: a 512 KiB receive buffer
//                 (CURLOPT_BUFFERSIZE), the body counted and thrown away,
//   curl sized    and the same writing the body into a buffer allocated at
//                 the Content-Length the response announces (grown by realloc,
//                 doubling, when it announces none), as a client keeping the
//                 body must.
//
// The body storage of raw and curl sized asks for huge pages from 4 MiB on, as
// orvane's Body does (hint() below), so that the figures compare receiving
// and framing, not page faults.
//
// With a new connection per request every client sends "Connection: close"
// (libcurl also has CURLOPT_FORBID_REUSE), so the exchanges on the wire are
// the same; kept, each keeps its connection from one request to the next.
#ifndef ORVANE_BENCH_HTTP_CLIENTS_H_
#define ORVANE_BENCH_HTTP_CLIENTS_H_

#include <arpa/inet.h>
#include <curl/curl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "http/http11.h"

namespace orvane {

namespace bench {

// From 4 MiB on, the huge-page hint over the whole of a malloc'd block's own
// mapping (glibc maps a block this large by itself; a hint on part of it
// would split it, and realloc could no longer remap it).
inline void hint(char* p, std::size_t n) {
  if (n < (4u << 20)) return;
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(4095);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + malloc_usable_size(p);
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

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

class RawClient : public Client {
 public:
  // `size`: the body's size, known to the benchmark.
  RawClient(int port, const std::string& path, bool reuse, bool chunked, std::size_t size,
            bool preallocated = false)
      : Client(preallocated ? "raw preallocated" : "raw per request"),
        port_(port),
        reuse_(reuse),
        chunked_(chunked),
        preallocated_(preallocated),
        size_(size) {
    request_ = "GET " + path +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: " + (reuse ? "keep-alive" : "close") +
               "\r\n\r\n";
    // The head is some 250 bytes; nginx's chunks are 32 KiB or less, 10 bytes of framing each.
    room_ = size + 4096 + (chunked ? size / 1024 + 64 : 0);
    if (preallocated_) {
      buf_.reset(static_cast<char*>(std::malloc(room_)));
      hint(buf_.get(), room_);
      std::memset(buf_.get(), 0, room_);  // every page made now
    }
  }
  ~RawClient() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // A kept connection that the server has closed (nginx closes one after
  // 1000 requests) is found out by the first receive and opened again once.
  std::size_t fetch() override {
    const bool held = fd_ >= 0;
    const std::size_t got = exchange();
    return got || !held ? got : exchange();
  }

 private:
  std::size_t exchange() {
    if (fd_ < 0) {
      fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(port_));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return drop(0);
    }
    if (::send(fd_, request_.data(), request_.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request_.size()))
      return drop(0);
    if (!preallocated_) {
      buf_.reset(static_cast<char*>(std::malloc(room_)));
      hint(buf_.get(), room_);
    }
    char* const b = buf_.get();
    std::size_t got = 0, head = 0, need = 0, next = 0;
    for (;;) {
      ssize_t r = ::recv(fd_, b + got, room_ - got, 0);
      if (r <= 0) return drop(0);
      got += static_cast<std::size_t>(r);
      if (head == 0) {
        const char* e = static_cast<const char*>(memmem(b, got, "\r\n\r\n", 4));
        if (!e) continue;
        head = static_cast<std::size_t>(e - b) + 4;
        need = head + size_;
        next = head;
      }
      if (!chunked_) {
        if (got >= need) break;
        continue;
      }
      // Walks the chunk-size lines that have arrived; "0" ends the body.
      bool end = false;
      while (next + 2 < got) {
        const char* nl = static_cast<const char*>(std::memchr(b + next, '\n', got - next));
        if (!nl) break;
        const std::size_t n = std::strtoull(b + next, nullptr, 16);
        if (n == 0) {
          end = got >= static_cast<std::size_t>(nl - b) + 3;  // and the empty line after it
          break;
        }
        next = static_cast<std::size_t>(nl - b) + 1 + n + 2;
      }
      if (end) break;
    }
    if (!reuse_) drop(0);
    return std::strncmp(b, "HTTP/1.1 200", 12) == 0 ? size_ : 0;
  }

  std::size_t drop(std::size_t r) {
    ::close(fd_);
    fd_ = -1;
    return r;
  }

  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  int port_;
  bool reuse_, chunked_, preallocated_;
  std::size_t size_, room_;
  std::string request_;
  std::unique_ptr<char, Free> buf_;
  int fd_ = -1;
};

class CurlClient : public Client {
 public:
  enum Sink { kDiscard, kSized };

  CurlClient(int port, const std::string& path, bool reuse, Sink sink)
      : Client(sink == kSized ? "curl sized" : "curl discard"), curl_(curl_easy_init()) {
    url_ = "http://127.0.0.1:" + std::to_string(port) + path;
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_BUFFERSIZE, 512L * 1024);
    if (!reuse) {
      headers_ = curl_slist_append(nullptr, "Connection: close");
      curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
      curl_easy_setopt(curl_, CURLOPT_FORBID_REUSE, 1L);
    }
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, sink == kSized ? store : discard);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
  }
  ~CurlClient() override {
    curl_easy_cleanup(curl_);
    curl_slist_free_all(headers_);
    std::free(body_);
  }

  std::size_t fetch() override {
    std::free(body_);
    body_ = nullptr;
    size_ = room_ = 0;
    long code = 0;
    if (curl_easy_perform(curl_) != CURLE_OK ||
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code != 200)
      return 0;
    return size_;
  }

 private:
  static std::size_t discard(char*, std::size_t size, std::size_t n, void* self) {
    static_cast<CurlClient*>(self)->size_ += size * n;
    return size * n;
  }
  static std::size_t store(char* data, std::size_t size, std::size_t n, void* me) {
    auto* self = static_cast<CurlClient*>(me);
    const std::size_t len = size * n;
    if (self->room_ - self->size_ < len) {
      curl_off_t announced = -1;
      curl_easy_getinfo(self->curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      std::size_t want = self->size_ + len;
      if (announced > 0 && self->room_ == 0)
        want = std::max(want, static_cast<std::size_t>(announced));
      else
        want = std::max(want, 2 * self->room_);
      void* p = std::realloc(self->body_, want);
      if (!p) return 0;
      self->body_ = static_cast<char*>(p);
      self->room_ = want;
      hint(self->body_, want);
    }
    std::memcpy(self->body_ + self->size_, data, len);
    self->size_ += len;
    return len;
  }

  CURL* curl_;
  curl_slist* headers_ = nullptr;
  std::string url_;
  char* body_ = nullptr;
  std::size_t size_ = 0, room_ = 0;
};

}  // namespace bench

}  // namespace orvane

#endif  // ORVANE_BENCH_HTTP_CLIENTS_H_
