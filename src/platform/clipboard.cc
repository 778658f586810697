#include "platform/clipboard.h"

#include <stdexcept>

namespace orvane {

std::string pageAddress(std::string_view host, int port, std::string_view p) {
  std::string url = "http://";
  url += host;
  if (port != 80) url += ":" + std::to_string(port);
  url += '/';
  url += p.substr(14, p.size() - 18);
  url += '/';
  return url;
}

namespace {

// "/images/cache/" (14), two characters of the page, ".gif" (4).
constexpr std::size_t kShortestPath = 20;

}  // namespace

std::string Clipboard::failure(Result s) const {
  switch (s) {
    case Clipboard::Result::allocFailed:
      return "GlobalAlloc failed";
    case Clipboard::Result::lockFailed:
      return "GlobalLock failed";
    case Clipboard::Result::openFailed:
      return "OpenClipboard failed";
    case Clipboard::Result::ok:
      break;
  }
  return "";
}

void clip(std::string_view host, int port, std::string_view p, Clipboard& cb,
          const Console& console) {
  if (p.size() < kShortestPath)
    throw std::runtime_error(std::string(p) + ": too short to name a picture page");
  const std::string url = pageAddress(host, port, p);
  Clipboard::Result s = cb.prepare(url);
  if (s == Clipboard::Result::ok) {
    console("copying " + url);
    s = cb.put();
  }
  if (s != Clipboard::Result::ok) throw std::runtime_error(cb.failure(s));
}

}  // namespace orvane
