// A stand-in for the picture service on 127.0.0.1, for the demo and the
// end-to-end tests. It serves the bundled sample pictures:
//   /seriflist/?page=N   list page N: markup around image tags for 4 pictures,
//                        addresses on HOST. Like the real service's thousands of
//                        pages, the list has no end: page N lists the samples
//                        from number (N - 1) * 4, modulo their count, on, going
//                        round. With --pages N the pages after N list none.
//   /images/cache/....gif the pictures listed in samples/titles.tsv
//   anything else        404
// A request that asks for Connection: close gets it, and the connection is
// closed after the response; otherwise the connection is kept for the next one.
//
// Usage: orvane_sample_service [--pages N] PORT [HOST [SAMPLES_DIR]]
//   PORT 0 lets the system pick one. The port listened on is printed as one line
//   on standard output once the service accepts connections. HOST defaults to
//   127.0.0.1, SAMPLES_DIR to the source tree's samples/. Runs until SIGINT or SIGTERM.
//
// It stands on its own (no test library), so a build without the tests has it.
// One thread accepts, waiting on the listener and a pipe that the main thread
// writes to when a stop signal arrives; each connection is served on a thread
// of its own, which reads one request head after another and answers each.
// On a stop the open connections are shut down and every thread is waited for.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kPerPage = 4;
// A request head longer than this closes its connection: no client of the
// service sends one, and a bound keeps a stray client from growing it.
constexpr size_t kHeadLimit = 64 * 1024;

struct Picture {
  std::string path;   // /images/cache/....gif
  std::string title;  // UTF-8, no double quote
  std::string gif;
};

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("reading " + name + ": cannot open");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<Picture> loadSamples(const std::string& dir) {
  std::vector<Picture> pics;
  std::istringstream tsv(readFile(dir + "/titles.tsv"));
  std::string line;
  while (std::getline(tsv, line)) {
    if (line.empty()) continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos || line.find('"') != std::string::npos)
      throw std::runtime_error(dir + "/titles.tsv: bad line: " + line);
    Picture p{line.substr(0, tab), line.substr(tab + 1), {}};
    p.gif = readFile(dir + p.path);
    pics.push_back(std::move(p));
  }
  if (pics.empty()) throw std::runtime_error(dir + "/titles.tsv: no pictures");
  return pics;
}

int le16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

class SampleService {
 public:
  // `pages`: the number of list pages with pictures; negative: no end.
  SampleService(std::vector<Picture> pics, std::string host, long pages)
      : pics_(std::move(pics)), host_(std::move(host)), pages_(pages) {
    for (size_t i = 0; i < pics_.size(); ++i) byPath_[pics_[i].path] = i;
  }

  // The response to one request (its head, up to the empty line); `close` is
  // set when the request asks for the connection to end after it.
  std::string respond(const std::string& request, bool& close) const {
    std::string head = request;
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    close = head.find("\nconnection: close\r") != std::string::npos;
    return body(requestTarget(request), close ? "close" : "keep-alive");
  }

 private:
  static std::string requestTarget(const std::string& request) {
    size_t sp1 = request.find(' ');
    if (sp1 == std::string::npos) return "";
    size_t sp2 = request.find_first_of(" \r\n", sp1 + 1);
    return request.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
  }

  std::string body(const std::string& target, const std::string& connection) const {
    const std::string list = "/seriflist/?page=";
    if (target.compare(0, list.size(), list) == 0) {
      const std::string n = target.substr(list.size());
      long page = 0;
      if (!n.empty() && n.size() < 9 && n.find_first_not_of("0123456789") == std::string::npos)
        page = std::strtol(n.c_str(), nullptr, 10);
      return response("200 OK", "text/html; charset=utf-8", connection, listPage(page));
    }
    auto it = byPath_.find(target);
    if (it != byPath_.end())
      return response("200 OK", "image/gif", connection, pics_[it->second].gif);
    return response(
        "404 Not Found", "text/html; charset=utf-8", connection,
        "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>\n");
  }

  static std::string response(const std::string& status, const std::string& type,
                              const std::string& connection, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: " + connection +
           "\r\n\r\n" + body;
  }

  // Page markup in the manner of the service: header, navigation and footer
  // around one list item per picture, with a few image tags that are no links.
  std::string listPage(long page) const {
    std::string h = "http://" + host_;
    std::string s =
        "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Hatena Serif - page " +
        std::to_string(page) +
        "</title>\n"
        "<link rel=\"stylesheet\" href=\"" +
        h +
        "/css/serif.css\">\n</head>\n<body>\n"
        "<div id=\"header\"><a href=\"" +
        h + "/\"><img src=\"" + h +
        "/images/logo.gif\" alt=\"Hatena Serif\" width=\"160\" height=\"40\"></a></div>\n"
        "<ul class=\"seriflist\">\n";
    const bool listed = page > 0 && (pages_ < 0 || page <= pages_);
    const size_t first = listed ? static_cast<size_t>(page - 1) * kPerPage : 0;
    for (size_t i = first; listed && i < first + kPerPage; ++i) {
      const Picture& p = pics_[i % pics_.size()];
      std::string user = p.path.substr(14, p.path.find('/', 14) - 14);
      // The picture's page: its path without "/images/cache" and ".gif".
      s += "<li class=\"serif\"><a href=\"" + h + p.path.substr(13, p.path.size() - 17) +
           "/\">"
           "<img alt=\"" +
           p.title + " - Hatena Serif\" src=\"" + h + p.path + "\" width=\"" +
           std::to_string(le16(p.gif, 6)) + "\" height=\"" + std::to_string(le16(p.gif, 8)) +
           "\" class=\"serif-image\"></a>\n<span class=\"user\"><img src=\"" + h + "/users/" +
           user + "/icon.gif\" alt=\"" + user + "\" width=\"16\" height=\"16\"> " + user +
           "</span></li>\n";
    }
    s += "</ul>\n<div class=\"pager\">";
    if (page > 1) s += "<a href=\"/seriflist/?page=" + std::to_string(page - 1) + "\">prev</a> ";
    if (pages_ < 0 || page < pages_)
      s += "<a href=\"/seriflist/?page=" + std::to_string(page + 1) + "\">next</a>";
    s += "</div>\n"
         "<div id=\"footer\">(C) sample service</div>\n</body>\n</html>\n";
    return s;
  }

  std::vector<Picture> pics_;
  std::string host_;
  long pages_;
  std::map<std::string, size_t> byPath_;
};

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Length of a whole request at the start of `buf`, or 0 while it is incomplete:
// a request line without a version (HTTP/0.9) is whole by itself, else the
// head up to its empty line. The service's clients send no bodies.
size_t requestLength(const std::string& buf) {
  size_t eol = buf.find('\n');
  if (eol == std::string::npos) return 0;
  if (buf.substr(0, eol).find(" HTTP/") == std::string::npos) return eol + 1;
  size_t end = buf.find("\r\n\r\n");
  if (end != std::string::npos) return end + 4;
  end = buf.find("\n\n");
  return end == std::string::npos ? 0 : end + 2;
}

bool sendAll(int s, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t r = ::send(s, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (r <= 0) return false;
    at += static_cast<size_t>(r);
  }
  return true;
}

// The listener on 127.0.0.1:port (0: one the system picks) and the
// connections' threads; stop() ends them all.
class Server {
 public:
  Server(const SampleService& service, int port) : service_(service) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error(errnoText("socket"));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // A port asked for by number may be taken again while connections of an
    // earlier run linger.
    int on = 1;
    if (port != 0) ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      throw std::runtime_error(errnoText("bind"));
    if (::listen(listener_, 64) != 0) throw std::runtime_error(errnoText("listen"));
    if (::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error(errnoText("getsockname"));
    port_ = ntohs(addr.sin_port);
    if (::pipe(wake_) != 0) throw std::runtime_error(errnoText("pipe"));
    acceptor_ = std::thread(&Server::acceptLoop, this);
  }

  ~Server() {
    stop();
    ::close(wake_[0]);
    ::close(wake_[1]);
    ::close(listener_);
  }

  int port() const { return port_; }

  // Ends the accepting, shuts the open connections down and waits for every
  // connection's thread to finish.
  void stop() {
    if (!acceptor_.joinable()) return;
    char b = 0;
    while (::write(wake_[1], &b, 1) < 0 && errno == EINTR) {
    }
    acceptor_.join();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& c : open_) ::shutdown(c.second, SHUT_RDWR);
    }
    for (auto& t : threads_) t.second.join();
    threads_.clear();
  }

 private:
  void acceptLoop() {
    size_t next = 0;
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      int s = ::accept(listener_, nullptr, nullptr);
      if (s < 0) continue;
      std::vector<size_t> ended;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        open_[next] = s;
        ended.swap(ended_);
      }
      // The threads of connections that have ended are joined here, so a long
      // run keeps only the live ones.
      for (size_t id : ended) {
        threads_[id].join();
        threads_.erase(id);
      }
      threads_[next] = std::thread(&Server::serve, this, next, s);
      ++next;
    }
  }

  void serve(size_t id, int s) {
    std::string pending;
    bool close = false;
    while (!close) {
      size_t n = requestLength(pending);
      if (n == 0) {
        if (pending.size() > kHeadLimit) break;
        char buf[4096];
        ssize_t r = ::recv(s, buf, sizeof buf, 0);
        if (r <= 0) break;
        pending.append(buf, static_cast<size_t>(r));
        continue;
      }
      const std::string request = pending.substr(0, n);
      pending.erase(0, n);
      if (!sendAll(s, service_.respond(request, close))) break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(id);
    ::close(s);
    ended_.push_back(id);
  }

  const SampleService& service_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::thread acceptor_;
  std::map<size_t, std::thread> threads_;  // the accepting thread's, then stop()'s
  std::mutex mutex_;
  std::map<size_t, int> open_;  // guarded by mutex_: the connections being served
  std::vector<size_t> ended_;   // guarded by mutex_: served, their threads not yet joined
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  long pages = -1;
  if (args.size() >= 2 && args[0] == "--pages") {
    const std::string& n = args[1];
    if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos) {
      std::cerr << argv[0] << ": --pages: '" << n << "' is not a number of pages\n";
      return 2;
    }
    pages = std::strtol(n.c_str(), nullptr, 10);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args.size() > 3 || args[0].compare(0, 1, "-") == 0) {
    std::cerr << "usage: " << argv[0] << " [--pages N] PORT [HOST [SAMPLES_DIR]]\n";
    return 2;
  }
  try {
    const int port = std::stoi(args[0]);
    const std::string host = args.size() > 1 ? args[1] : "127.0.0.1";
    const std::string dir = args.size() > 2 ? args[2] : ORVANE_SAMPLES_DIR;
    const SampleService service(loadSamples(dir), host, pages);

    // Block the stop signals before the server's threads exist, so they all
    // inherit the mask and only sigwait below sees them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    Server server(service, port);
    std::cout << server.port() << std::endl;
    int sig = 0;
    sigwait(&stop, &sig);
    server.stop();
  } catch (const std::exception& e) {
    std::cerr << argv[0] << " " << args[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
