// Scraping speed over 1 MB list pages: a page of ordinary list markup, and a
// hostile one made of unterminated alt values and near-miss tags. The
// reference is the least any scraper has to do: one pass of memchr over the
// same page finding each '<' and counting the "<img" tags among them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "compare.h"
#include "slideshow/scrape.h"

namespace orvane {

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
// "scrape 1MB" is the name this comparison has always had; "scrape vs memchr"
// says what the reference is.
ORVANE_COMPARE("scrape 1MB", "BM_ScrapeOrdinaryPage/real_time", "BM_MemchrOrdinaryPage/real_time",
               "<= 1.5");
ORVANE_COMPARE("scrape vs memchr", "BM_ScrapeOrdinaryPage/real_time",
               "BM_MemchrOrdinaryPage/real_time", "<= 1.5");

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
ORVANE_COMPARE("scrape hostile vs memchr", "BM_ScrapeHostilePage/real_time",
               "BM_MemchrHostilePage/real_time", "");

}  // namespace

}  // namespace orvane
