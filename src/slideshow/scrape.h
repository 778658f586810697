// Picking the picture links out of a list page of the service.
//
// A link is an image tag whose alt attribute comes first and ends in
// " - Hatena Serif", followed by one blank and a src attribute holding an
// absolute address on the service's host, under /images/cache/, made of
// letters, digits and slashes, ending in ".gif". The host is put into the
// pattern as it stands: a dot in it matches any character.
//
// Matching runs in time linear in the page (RE2), over the page's bytes
// (Latin-1 mode), so a title may hold any byte but the double quote and no
// page, however long or hostile, makes it slow or deep.
#ifndef ORVANE_SLIDESHOW_SCRAPE_H_
#define ORVANE_SLIDESHOW_SCRAPE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

struct ScrapedLink {
  std::string title;  // the alt value before the " - Hatena Serif" that ends it, bytes unchanged
  std::string path;   // from the first slash of the path up to and including ".gif"

  bool operator==(const ScrapedLink& o) const { return title == o.title && path == o.path; }
};

// The pattern text for `host`, inserted without escaping.
std::string scrapePattern(std::string_view host);

// A compiled pattern for one host. Immutable after construction; scrape() may
// be called from several threads at once.
class Scraper {
 public:
  // Throws std::invalid_argument ("scraping pattern for HOST: REASON") when
  // the host makes the pattern invalid (e.g. an unbalanced parenthesis).
  explicit Scraper(std::string_view host);
  ~Scraper();
  Scraper(const Scraper&) = delete;
  Scraper& operator=(const Scraper&) = delete;

  // Every non-overlapping match in `page`, left to right, in page order.
  std::vector<ScrapedLink> scrape(std::string_view page) const;

 private:
  std::unique_ptr<re2::RE2> re_;
};

// The scraper for the build's serviceHost, compiled once on first use.
const Scraper& serviceScraper();

#endif  // ORVANE_SLIDESHOW_SCRAPE_H_
