// Scraping speed over 1 MB list pages: a page of ordinary list markup, and a
// hostile one made of unterminated alt values and near-miss tags. The
// reference is libstdc++'s std::regex with the same pattern on the ordinary
// page (on the hostile one it overflows its stack).
#include <benchmark/benchmark.h>

// g++ 12 with AddressSanitizer warns falsely inside libstdc++'s regex compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <string>

#include "compare.h"
#include "slideshow/scrape.h"

namespace {

const char kHost[] = "serif.example.com";
constexpr size_t kPageBytes = 1 << 20;

std::string ordinaryPage() {
  std::string s = "<html><body><ul class=\"seriflist\">\n";
  for (int i = 0; s.size() < kPageBytes; ++i) {
    s += "<li class=\"serif\"><a href=\"http://serif.example.com/images/cache/u" +
         std::to_string(i) + "/\"><img alt=\"今日のひとこと " + std::to_string(i) +
         " - Hatena Serif\" src=\"http://serif.example.com/images/cache/u" + std::to_string(i) +
         "/20240101/a1b2.gif\" width=\"320\" height=\"200\"></a>\n<span class=\"user\"><img "
         "src=\"/icon.gif\" "
         "alt=\"u\"> user</span><p>Lorem ipsum dolor sit amet, consectetur adipiscing "
         "elit.</p></li>\n";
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

void BM_ScrapeOrdinaryPageStdRegex(benchmark::State& state) {
  static const std::string page = ordinaryPage();
  const std::regex re(scrapePattern(kHost));
  size_t links = 0;
  for (auto _ : state) {
    links = 0;
    for (std::sregex_iterator it(page.begin(), page.end(), re), end; it != end; ++it) {
      benchmark::DoNotOptimize((*it)[1].length() + (*it)[2].length());
      ++links;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(BM_ScrapeOrdinaryPageStdRegex)->Unit(benchmark::kMillisecond)->UseRealTime();
ORVANE_COMPARE("scrape 1MB", "BM_ScrapeOrdinaryPage/real_time",
               "BM_ScrapeOrdinaryPageStdRegex/real_time");

void BM_ScrapeHostilePage(benchmark::State& state) {
  static const std::string page = hostilePage();
  scrapeBench(state, page);
}
BENCHMARK(BM_ScrapeHostilePage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
