#include "slideshow/scrape.h"

#include <re2/re2.h>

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
    : re_(std::make_unique<RE2>(scrapePattern(host), patternOptions())) {
  if (!re_->ok())
    throw std::invalid_argument("scraping pattern for " + std::string(host) + ": " + re_->error());
}

Scraper::~Scraper() = default;

std::vector<ScrapedLink> Scraper::scrape(std::string_view page) const {
  std::vector<ScrapedLink> links;
  re2::StringPiece rest(page.data(), page.size());
  ScrapedLink l;
  while (RE2::FindAndConsume(&rest, *re_, &l.title, &l.path)) links.push_back(l);
  return links;
}

const Scraper& serviceScraper() {
  static const Scraper s(serviceHost);
  return s;
}
