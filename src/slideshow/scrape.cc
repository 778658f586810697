#include "slideshow/scrape.h"

#include <re2/re2.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define ORVANE_SCRAPE_AVX2 1
#endif

#include "base/config.h"
#include "base/utf8.h"
#include "slideshow/title.h"

namespace orvane {

std::string scrapePattern(std::string_view host, int port) {
  std::string p = "<img alt=\"([^\"]+) - Hatena Serif\" src=\"http://";
  p += host;
  if (port != 80) p += "(?::" + std::to_string(port) + ")?";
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

Scraper::Scraper(std::string_view host, int port)
    : re_(std::make_unique<RE2>(scrapePattern(host, port), patternOptions())),
      host_(host),
      port_(port == 80 ? "" : ":" + std::to_string(port)),
      scan_(!host.empty() && host.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                    "0123456789.-:_") == std::string_view::npos) {
  if (!re_->ok())
    throw std::invalid_argument("scraping pattern for " + std::string(host) + ": " + re_->error());
}

Scraper::~Scraper() = default;

namespace {

// Collects the matches of one page in order: the first `most` as links, each
// title cut, those among them with a long path and the rest only counted.
class Collector {
 public:
  explicit Collector(std::size_t most) : most_(most) {}

  bool full() const { return page_.links.size() == most_; }
  void take(std::string_view title, std::string_view path) {
    if (full()) {
      ++page_.dropped;
      return;
    }
    if (path.size() > kMaxPathBytes) {
      ++page_.longPaths;
      return;
    }
    std::string t = decodeTitle(title);
    t.resize(utf8Prefix(t, kMaxTitleBytes));
    page_.links.push_back({std::move(t), std::string(path)});
  }
  ScrapedPage result() { return std::move(page_); }

 private:
  const std::size_t most_;
  ScrapedPage page_;
};

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

}  // namespace

std::vector<ScrapedLink> Scraper::scrapeWithPattern(std::string_view page) const {
  return scrapeWithPattern(page, kAll).links;
}

ScrapedPage Scraper::scrapeWithPattern(std::string_view page, std::size_t most) const {
  Collector got(most);
  re2::StringPiece rest(page.data(), page.size());
  re2::StringPiece title, path;
  while (!got.full() && RE2::FindAndConsume(&rest, *re_, &title, &path))
    got.take({title.data(), title.size()}, {path.data(), path.size()});
  // Counting needs no submatches, which spares RE2 its slower engines.
  while (RE2::FindAndConsume(&rest, *re_)) got.take({}, {});
  return got.result();
}

namespace {

constexpr std::string_view kOpen = "<img alt=\"";
constexpr std::string_view kTitleEnd = " - Hatena Serif";
constexpr std::string_view kSrc = "\" src=\"http://";
constexpr std::string_view kCache = "/images/cache/";
constexpr std::string_view kGif = ".gif";

// [/a-zA-Z0-9], one look-up a byte.
constexpr std::array<bool, 256> kPathChars = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[c] = c == '/' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return t;
}();
bool pathChar(unsigned char c) { return kPathChars[c]; }

bool literalAt(std::string_view page, std::size_t at, std::string_view lit) {
  return page.size() - at >= lit.size() && page.compare(at, lit.size(), lit) == 0;
}

// Of the places p + i + k whose bit k is set in `candidates` (those holding
// kOpen's first byte and, nine bytes on, its last one), the first where
// kOpen stands whole, or npos: on a list page most '<' open some other tag
// and never come this far.
inline std::size_t firstWhole(const char* p, std::size_t i, std::uint64_t candidates) {
  for (; candidates != 0; candidates &= candidates - 1) {
    const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(candidates));
    if (std::memcmp(p + at + 1, kOpen.data() + 1, kOpen.size() - 2) == 0) return at;
  }
  return std::string_view::npos;
}

#if defined(ORVANE_SCRAPE_AVX2)
// 64 places a round in two 32-byte halves, where the processor has AVX2
// (asked once at run time: the build targets plain x86-64).
__attribute__((target("avx2"))) inline std::uint32_t avx2Mask(const char* at) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + kOpen.size() - 1));
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, _mm256_set1_epi8(kOpen.front())),
                                            _mm256_cmpeq_epi8(b, _mm256_set1_epi8(kOpen.back())))));
}

// Advances `i` past the rounds it looked at when kOpen is not found in them.
__attribute__((target("avx2"))) std::size_t findOpenAvx2(const char* p, std::size_t& i,
                                                         std::size_t last) {
  for (; i + 64 <= last + 1; i += 64) {
    const std::uint64_t both = avx2Mask(p + i) | static_cast<std::uint64_t>(avx2Mask(p + i + 32))
                                                     << 32;
    const std::size_t at = firstWhole(p, i, both);
    if (at != std::string_view::npos) return at;
  }
  return std::string_view::npos;
}
#endif

// The first kOpen at or after `from`: 64 places at a time with AVX2, then
// (or without it) sixteen at a time with SSE2, which every x86-64 has; so
// the search runs ahead of a memchr pass for '<' alone. Elsewhere, and for
// the last places, memchr for its first byte.
std::size_t findOpen(std::string_view page, std::size_t from) {
  const std::size_t n = page.size();
  if (from >= n || n - from < kOpen.size()) return std::string_view::npos;
  const char* const p = page.data();
  const std::size_t last = n - kOpen.size();  // the last place kOpen can begin
  std::size_t i = from;
#if defined(ORVANE_SCRAPE_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    const std::size_t at = findOpenAvx2(p, i, last);
    if (at != std::string_view::npos) return at;
  }
#endif
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(kOpen.front()), lastByte = _mm_set1_epi8(kOpen.back());
  for (; i + 16 <= last + 1; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + kOpen.size() - 1));
    const auto both = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastByte))));
    const std::size_t at = firstWhole(p, i, both);
    if (at != std::string_view::npos) return at;
  }
#endif
  while (i <= last) {
    const void* lt = std::memchr(p + i, kOpen.front(), last + 1 - i);
    if (!lt) break;
    i = static_cast<std::size_t>(static_cast<const char*>(lt) - p);
    if (std::memcmp(p + i, kOpen.data(), kOpen.size()) == 0) return i;
    ++i;
  }
  return std::string_view::npos;
}

}  // namespace

// The pattern, step by step, at `at` (where kOpen stands). Each step has one
// way to go: "[^"]+" ends at the first double quote, after which the pattern
// wants " - Hatena Serif\"" to have been its last bytes; the host's dots match
// any byte but a line feed, as RE2's dot does; "[/a-zA-Z0-9]+" cannot run
// into "\.gif".
bool Scraper::matchAt(std::string_view page, std::size_t at, std::string_view& title,
                      std::string_view& path, std::size_t& end) const {
  const std::size_t titleAt = at + kOpen.size();
  const std::size_t quote = page.find('"', titleAt);
  if (quote == std::string_view::npos || quote - titleAt <= kTitleEnd.size()) return false;
  if (page.compare(quote - kTitleEnd.size(), kTitleEnd.size(), kTitleEnd) != 0) return false;
  std::size_t i = quote;
  if (!literalAt(page, i, kSrc)) return false;
  i += kSrc.size();
  if (page.size() - i < host_.size()) return false;
  // Mostly the host itself, compared whole; else byte by byte, the dots too.
  if (page.compare(i, host_.size(), host_) != 0)
    for (std::size_t k = 0; k < host_.size(); ++k) {
      const char h = host_[k], c = page[i + k];
      if (h == '.' ? c == '\n' : c != h) return false;
    }
  i += host_.size();
  // The port is optional; a path never begins with its colon, so taking it
  // whenever it stands there is what the pattern does.
  if (!port_.empty() && literalAt(page, i, port_)) i += port_.size();
  const std::size_t pathAt = i;
  if (!literalAt(page, i, kCache)) return false;
  i += kCache.size();
  const std::size_t run = i;
  while (i < page.size() && pathChar(static_cast<unsigned char>(page[i]))) ++i;
  if (i == run || !literalAt(page, i, kGif)) return false;
  end = i + kGif.size();
  title = page.substr(titleAt, quote - kTitleEnd.size() - titleAt);
  path = page.substr(pathAt, end - pathAt);
  return true;
}

std::vector<ScrapedLink> Scraper::scrape(std::string_view page) const {
  return scrape(page, kAll).links;
}

ScrapedPage Scraper::scrape(std::string_view page, std::size_t most) const {
  if (!scan_) return scrapeWithPattern(page, most);
  Collector got(most);
  std::string_view title, path;
  std::size_t end = 0;
  for (std::size_t at = findOpen(page, 0); at != std::string_view::npos;) {
    if (matchAt(page, at, title, path, end)) {
      got.take(title, path);
      at = findOpen(page, end);
    } else {
      at = findOpen(page, at + 1);
    }
  }
  return got.result();
}

const Scraper& serviceScraper() {
  static const Scraper s(serviceHost, servicePort);
  return s;
}

}  // namespace orvane
