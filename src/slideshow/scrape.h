// Picking the picture links out of a list page of the service.
//
// A link is an image tag whose alt attribute comes first and ends in
// " - Hatena Serif", followed by one blank and a src attribute holding an
// absolute address on the service's host, under /images/cache/, made of
// letters, digits and slashes, ending in ".gif". The host is put into the
// pattern as it stands: a dot in it matches any character. With a port other
// than 80 the address may name the host with ":PORT" after it or without.
//
// The pattern is RE2's (Latin-1 mode: a title may hold any byte but the double
// quote). For a host made of letters, digits and ".-:_" alone, which is every
// real one, a scanner matches exactly what the pattern does without running it:
// every match begins with the literal "<img alt=\"", found sixteen places at a
// time by its first and last bytes, and from there the pattern is deterministic
// (the title runs to the next double quote, the path's characters exclude the
// dot). Both ways run in time linear in the page, so no page, however long or
// hostile, makes it slow or deep. Either way a title has its character
// references decoded (title.h) and is then cut to its first 1024 bytes, between
// two characters (base/utf8.h, utf8Prefix): the text renderer draws a title on
// the stack. A link whose path is longer than 2048 bytes is left out and
// counted: the path goes into a request line, a console line and the copied
// address.
#ifndef ORVANE_SLIDESHOW_SCRAPE_H_
#define ORVANE_SLIDESHOW_SCRAPE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace orvane {

struct ScrapedLink {
  std::string title;  // the alt value before the " - Hatena Serif" that ends it, its character
                      // references decoded (title.h), cut to kMaxTitleBytes
  std::string path;   // from the first slash of the path up to and including ".gif"

  bool operator==(const ScrapedLink& o) const { return title == o.title && path == o.path; }
};

// The most of a title kept, in bytes.
inline constexpr std::size_t kMaxTitleBytes = 1024;
// The longest path taken, in bytes (what browsers and servers take in a URL).
inline constexpr std::size_t kMaxPathBytes = 2048;

// The links of a page up to a number, how many matched beyond it, and how
// many matches before that number were left out for a path over kMaxPathBytes.
struct ScrapedPage {
  std::vector<ScrapedLink> links;
  std::size_t dropped = 0;
  std::size_t longPaths = 0;
};

// The pattern text for `host`, inserted without escaping, and for a port other
// than 80 an optional ":PORT" after it.
std::string scrapePattern(std::string_view host, int port = 80);

// A compiled pattern for one host. Immutable after construction; scrape() may
// be called from several threads at once.
class Scraper {
 public:
  // Throws std::invalid_argument ("scraping pattern for HOST: REASON") when
  // the host makes the pattern invalid (e.g. an unbalanced parenthesis).
  explicit Scraper(std::string_view host, int port = 80);
  ~Scraper();
  Scraper(const Scraper&) = delete;
  Scraper& operator=(const Scraper&) = delete;

  // Every non-overlapping match in `page`, left to right, in page order.
  std::vector<ScrapedLink> scrape(std::string_view page) const;
  // The first `most` of them; the matches after those are only counted.
  ScrapedPage scrape(std::string_view page, std::size_t most) const;

  // The same through RE2 alone: what scrape() must agree with, and what it
  // runs for a host the scanner does not take.
  std::vector<ScrapedLink> scrapeWithPattern(std::string_view page) const;
  ScrapedPage scrapeWithPattern(std::string_view page, std::size_t most) const;

 private:
  bool matchAt(std::string_view page, std::size_t at, std::string_view& title,
               std::string_view& path, std::size_t& end) const;

  std::unique_ptr<re2::RE2> re_;
  std::string host_;
  std::string port_;  // ":PORT" that may follow the host; empty for port 80
  bool scan_;         // the host is plain: scrape() scans instead of running RE2
};

// The scraper for the build's serviceHost and servicePort, compiled once on first use.
const Scraper& serviceScraper();

}  // namespace orvane

#endif  // ORVANE_SLIDESHOW_SCRAPE_H_
