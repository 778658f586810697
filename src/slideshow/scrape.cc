#include "slideshow/scrape.h"

#include <re2/re2.h>
#include <string.h>

#include <stdexcept>

#include "base/config.h"

std::string scrapePattern(std::string_view host) {
  std::string p = "<img alt=\"([^\"]+) - Hatena Serif\" src=\"http://";
  p += host;
  p += "(/images/cache/[/a-zA-Z0-9]+\\.gif)";
  return p;
}

namespace {

RE2::Options patternOptions() {
  RE2::Options o;
  // Latin-1: every byte is one character, so [^"] takes any byte but the
  // double quote, also bytes that are not valid UTF-8.
  o.set_encoding(RE2::Options::EncodingLatin1);
  o.set_case_sensitive(true);
  o.set_log_errors(false);
  return o;
}

}  // namespace

Scraper::Scraper(std::string_view host)
    : re_(std::make_unique<RE2>(scrapePattern(host), patternOptions())),
      host_(host),
      scan_(!host.empty() && host.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                    "0123456789.-:_") == std::string_view::npos) {
  if (!re_->ok())
    throw std::invalid_argument("scraping pattern for " + std::string(host) + ": " + re_->error());
}

Scraper::~Scraper() = default;

std::vector<ScrapedLink> Scraper::scrapeWithPattern(std::string_view page) const {
  std::vector<ScrapedLink> links;
  re2::StringPiece rest(page.data(), page.size());
  ScrapedLink l;
  while (RE2::FindAndConsume(&rest, *re_, &l.title, &l.path)) links.push_back(l);
  return links;
}

namespace {

constexpr std::string_view kOpen = "<img alt=\"";
constexpr std::string_view kTitleEnd = " - Hatena Serif";
constexpr std::string_view kSrc = "\" src=\"http://";
constexpr std::string_view kCache = "/images/cache/";
constexpr std::string_view kGif = ".gif";

bool pathChar(unsigned char c) {
  return c == '/' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool literalAt(std::string_view page, std::size_t at, std::string_view lit) {
  return page.size() - at >= lit.size() && page.compare(at, lit.size(), lit) == 0;
}

std::size_t findOpen(std::string_view page, std::size_t from) {
  if (from >= page.size()) return std::string_view::npos;
#ifdef _WIN32
  return page.find(kOpen, from);
#else
  // glibc's memmem runs far ahead of a find over the first byte.
  const void* p = memmem(page.data() + from, page.size() - from, kOpen.data(), kOpen.size());
  return p ? static_cast<std::size_t>(static_cast<const char*>(p) - page.data())
           : std::string_view::npos;
#endif
}

}  // namespace

// The pattern, step by step, at `at` (where kOpen stands). Each step has one
// way to go: "[^"]+" ends at the first double quote, after which the pattern
// wants " - Hatena Serif\"" to have been its last bytes; the host's dots match
// any byte but a line feed, as RE2's dot does; "[/a-zA-Z0-9]+" cannot run
// into "\.gif".
bool Scraper::matchAt(std::string_view page, std::size_t at, ScrapedLink& l,
                      std::size_t& end) const {
  const std::size_t title = at + kOpen.size();
  const std::size_t quote = page.find('"', title);
  if (quote == std::string_view::npos || quote - title <= kTitleEnd.size()) return false;
  if (page.compare(quote - kTitleEnd.size(), kTitleEnd.size(), kTitleEnd) != 0) return false;
  std::size_t i = quote;
  if (!literalAt(page, i, kSrc)) return false;
  i += kSrc.size();
  if (page.size() - i < host_.size()) return false;
  for (char h : host_) {
    const char c = page[i++];
    if (h == '.' ? c == '\n' : c != h) return false;
  }
  const std::size_t path = i;
  if (!literalAt(page, i, kCache)) return false;
  i += kCache.size();
  const std::size_t run = i;
  while (i < page.size() && pathChar(static_cast<unsigned char>(page[i]))) ++i;
  if (i == run || !literalAt(page, i, kGif)) return false;
  end = i + kGif.size();
  l.title.assign(page.data() + title, quote - kTitleEnd.size() - title);
  l.path.assign(page.data() + path, end - path);
  return true;
}

std::vector<ScrapedLink> Scraper::scrape(std::string_view page) const {
  if (!scan_) return scrapeWithPattern(page);
  std::vector<ScrapedLink> links;
  ScrapedLink l;
  std::size_t end = 0;
  for (std::size_t at = findOpen(page, 0); at != std::string_view::npos;) {
    if (matchAt(page, at, l, end)) {
      links.push_back(l);
      at = findOpen(page, end);
    } else {
      at = findOpen(page, at + 1);
    }
  }
  return links;
}

const Scraper& serviceScraper() {
  static const Scraper s(serviceHost);
  return s;
}
