// Scraping speed over 1 MB list pages: a page of realistic list markup, and
// a hostile one made of unterminated alt values and near-miss tags. The
// reference is the least any scraper has to do: one pass of memchr over the
// same page finding each '<' and counting the "<img" tags among them.
//
// The ratios come from pairs timed in turns (see interleaved below).
//
// The realistic page is what a list page of the service carries: a head with
// a style sheet, script files and an inline script (comparisons and markup in
// strings: '<' that opens no tag), a header with a logo, then per entry the
// poster's icon and name, each a link, the picture's link with the picture,
// and a line of date, star and comment links.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "compare.h"
#include "slideshow/scrape.h"

namespace orvane {

namespace {

const char kHost[] = "serif.example.com";
constexpr size_t kPageBytes = 1 << 20;

std::string ordinaryPage() {
  std::string s =
      "<!DOCTYPE html>\n<html lang=\"ja\"><head>\n<meta charset=\"utf-8\">\n"
      "<title>Hatena Serif</title>\n"
      "<link rel=\"stylesheet\" href=\"http://serif.example.com/css/serif.css\">\n"
      "<script src=\"http://serif.example.com/js/jquery.min.js\"></script>\n"
      "<script src=\"http://serif.example.com/js/serif.js\"></script>\n<script>\n";
  for (int i = 0; i < 120; ++i)
    s += "  function star" + std::to_string(i) +
         "(e, n) { for (var k = 0; k < n; k++) { if (e.length < k || k << 1 > n) "
         "return '<span class=\"star\">' + k + '</span>'; } return ''; }\n";
  s += "</script>\n</head>\n<body>\n<div id=\"header\"><a href=\"http://serif.example.com/\">"
       "<img src=\"http://serif.example.com/images/logo.gif\" alt=\"Hatena Serif\" width=\"200\" "
       "height=\"40\"></a></div>\n<ul class=\"seriflist\">\n";
  for (int i = 0; s.size() < kPageBytes; ++i) {
    const std::string u = "u" + std::to_string(i % 97), n = std::to_string(i);
    s += "<li class=\"serif\">\n<div class=\"user\"><a href=\"http://serif.example.com/" + u +
         "/\"><img class=\"icon\" src=\"http://serif.example.com/users/" + u +
         "/profile_s.gif\" alt=\"" + u + "\" width=\"16\" height=\"16\"></a> <a href=\"" +
         "http://serif.example.com/" + u + "/\">" + u +
         "</a></div>\n<a href=\"http://serif.example.com/" + u + "/20240101/a" + n +
         "\"><img alt=\"今日のひとこと " + n +
         " - Hatena Serif\" src=\"http://serif.example.com/images/cache/" + u + "/20240101/a" + n +
         ".gif\" width=\"320\" height=\"200\"></a>\n<div class=\"info\"><span "
         "class=\"date\">2024-01-01 12:34</span> <a class=\"star\" "
         "href=\"http://serif.example.com/" +
         u + "/20240101/a" + n + "#star\">&#9733;</a> <a href=\"http://serif.example.com/" + u +
         "/20240101/a" + n + "#comments\">comments (2)</a></div>\n</li>\n";
  }
  s.resize(kPageBytes);
  return s;
}

std::string hostilePage() {
  std::string s = "<img alt=\"" + std::string(200000, 'x');
  while (s.size() < kPageBytes)
    s += "<img alt=\"a - Hatena Serif - Hatena Serif\" "
         "src=\"http://serif.example.com/images/cache/a_b.gif\">"
         "<img alt=\"" +
         std::string(1000, '-') + " - Hatena Serif\" src=\"http://serif.example.com/images/cache/";
  s.resize(kPageBytes);
  return s;
}

void scrapeBench(benchmark::State& state, const std::string& page) {
  const Scraper s(kHost);
  size_t links = 0;
  for (auto _ : state) {
    auto got = s.scrape(page);
    links = got.size();
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["links"] = static_cast<double>(links);
}

void BM_ScrapeOrdinaryPage(benchmark::State& state) {
  static const std::string page = ordinaryPage();
  scrapeBench(state, page);
}
BENCHMARK(BM_ScrapeOrdinaryPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The "<img" tags of `page`, found with memchr.
size_t countImgTags(const std::string& page) {
  size_t n = 0;
  const char* p = page.data();
  const char* const end = p + page.size();
  while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p))))) {
    if (end - p >= 4 && std::memcmp(p, "<img", 4) == 0) ++n;
    ++p;
  }
  return n;
}

void memchrBench(benchmark::State& state, const std::string& page) {
  size_t tags = 0;
  for (auto _ : state) {
    tags = countImgTags(page);
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["img tags"] = static_cast<double>(tags);
}

void BM_MemchrOrdinaryPage(benchmark::State& state) {
  static const std::string page = ordinaryPage();
  memchrBench(state, page);
}
BENCHMARK(BM_MemchrOrdinaryPage)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ScrapeHostilePage(benchmark::State& state) {
  static const std::string page = hostilePage();
  scrapeBench(state, page);
}
BENCHMARK(BM_ScrapeHostilePage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemchrHostilePage(benchmark::State& state) {
  static const std::string page = hostilePage();
  memchrBench(state, page);
}
BENCHMARK(BM_MemchrHostilePage)->Unit(benchmark::kMillisecond)->UseRealTime();
// The ratios: scrape and memchr pass in turns, timed by hand, one ratio per
// pair, so that a drift of the machine reaches both sides of a ratio alike.
void interleaved(benchmark::State& state, const std::string& page, const std::string& name,
                 const std::string& goal) {
  const Scraper s(kHost);
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto got = s.scrape(page);
    benchmark::DoNotOptimize(got);
    got.clear();
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(countImgTags(page));
    const auto t2 = Clock::now();
    bench::addRatio(name,
                    std::chrono::duration<double>(t1 - t0).count() /
                        std::chrono::duration<double>(t2 - t1).count(),
                    goal);
  }
}

void BM_ScrapeVsMemchr(benchmark::State& state) {
  static const std::string page = ordinaryPage();
  interleaved(state, page, "scrape vs memchr", "<= 1.5");
}
BENCHMARK(BM_ScrapeVsMemchr)->Unit(benchmark::kMillisecond)->Iterations(2000);

void BM_ScrapeHostileVsMemchr(benchmark::State& state) {
  static const std::string page = hostilePage();
  interleaved(state, page, "scrape hostile vs memchr", "");
}
BENCHMARK(BM_ScrapeHostileVsMemchr)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace

}  // namespace orvane
