#include "slideshow/scrape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/config.h"

namespace orvane {

namespace {

const char kHost[] = "serif.example.com";

// One image tag as the service's list page writes it.
std::string tag(const std::string& alt, const std::string& src) {
  return "<img alt=\"" + alt + "\" src=\"" + src + "\" width=\"200\" class=\"serif\">";
}

std::string src(const std::string& path, const std::string& host = kHost) {
  return "http://" + host + path;
}

// A picture path of exactly n bytes (n >= 19).
std::string path(std::size_t n) { return "/images/cache/" + std::string(n - 18, 'p') + ".gif"; }

struct Case {
  const char* name;
  std::string page;
  std::vector<ScrapedLink> want;
};

std::vector<Case> cases() {
  const std::string longAlt(200000, 'a');
  return {
      {"plain link",
       tag("Hello - Hatena Serif", src("/images/cache/ab/12/x.gif")),
       {{"Hello", "/images/cache/ab/12/x.gif"}}},
      {"links in page order among other markup",
       "<html><body><ul><li><a href=\"/x\">" +
           tag("one - Hatena Serif", src("/images/cache/1.gif")) +
           "</a></li>\n<li><img src=\"/icon.png\" alt=\"icon\">" +
           tag("two - Hatena Serif", src("/images/cache/2.gif")) + "</li>" +
           tag("three - Hatena Serif", src("/images/cache/3.gif")) + "</ul></body></html>",
       {{"one", "/images/cache/1.gif"},
        {"two", "/images/cache/2.gif"},
        {"three", "/images/cache/3.gif"}}},
      {"Japanese titles",
       tag("おはよう - Hatena Serif", src("/images/cache/a/b.gif")) +
           tag("今日は晴れ、明日は雨 - Hatena Serif", src("/images/cache/c/d.gif")),
       {{"おはよう", "/images/cache/a/b.gif"}, {"今日は晴れ、明日は雨", "/images/cache/c/d.gif"}}},
      {"suffix twice: the title runs to the last one",
       tag("a - Hatena Serif - Hatena Serif", src("/images/cache/t.gif")),
       {{"a - Hatena Serif", "/images/cache/t.gif"}}},
      {"any byte but the quote stands in a title: not UTF-8, a line feed, a NUL",
       tag(std::string("a\xff\x80 b\nc") + '\0' + "d - Hatena Serif", src("/images/cache/n.gif")),
       {{std::string("a\xff\x80 b\nc") + '\0' + "d", "/images/cache/n.gif"}}},
      {"double quote in alt", tag("say \"hi\" - Hatena Serif", src("/images/cache/q.gif")), {}},
      {"hyphen in path", tag("t - Hatena Serif", src("/images/cache/a-b.gif")), {}},
      {"underscore in path", tag("t - Hatena Serif", src("/images/cache/a_b.gif")), {}},
      {"second dot in path", tag("t - Hatena Serif", src("/images/cache/a.b.gif")), {}},
      {"another host", tag("t - Hatena Serif", src("/images/cache/x.gif", "evil.example.net")), {}},
      {"host as a prefix of another",
       tag("t - Hatena Serif", src("/images/cache/x.gif", "serif.example.com.evil")),
       {}},
      {"no suffix", tag("just a picture", src("/images/cache/x.gif")), {}},
      {"not under /images/cache/", tag("t - Hatena Serif", src("/images/other/x.gif")), {}},
      {"case-sensitive",
       "<IMG ALT=\"t - Hatena Serif\" SRC=\"http://serif.example.com/images/cache/x.gif\">" +
           tag("t - hatena serif", src("/images/cache/x.gif")) +
           tag("t - Hatena Serif", src("/images/cache/x.GIF")),
       {}},
      {"decoys beside a real link are skipped",
       tag("bad\" - Hatena Serif", src("/images/cache/q.gif")) +
           tag("t - Hatena Serif", src("/images/cache/a_b.gif")) +
           tag("good - Hatena Serif", src("/images/cache/g.gif")),
       {{"good", "/images/cache/g.gif"}}},
      {"the host's dots match any character",
       tag("dots - Hatena Serif", src("/images/cache/d.gif", "serif-example_com")),
       {{"dots", "/images/cache/d.gif"}}},
      {"very long alt without an end, then a link",
       "<img alt=\"" + longAlt + tag("after - Hatena Serif", src("/images/cache/z.gif")),
       {{"after", "/images/cache/z.gif"}}},
      {"very long title: its first 1024 bytes",
       tag(longAlt + " - Hatena Serif", src("/images/cache/l.gif")),
       {{longAlt.substr(0, 1024), "/images/cache/l.gif"}}},
      {"a title of 1024 bytes stays whole",
       tag(std::string(1021, 'a') + "\xe3\x81\x82 - Hatena Serif", src("/images/cache/l.gif")),
       {{std::string(1021, 'a') + "\xe3\x81\x82", "/images/cache/l.gif"}}},
      {"a character across byte 1024 is left out whole",
       tag(std::string(1022, 'a') + "\xe3\x81\x82"
                                    "b - Hatena Serif",
           src("/images/cache/l.gif")),
       {{std::string(1022, 'a'), "/images/cache/l.gif"}}},
      {"character references in a title are decoded",
       tag("Tom &amp; Jerry &#x3042;&lt;3 - Hatena Serif", src("/images/cache/r.gif")),
       {{"Tom & Jerry \xe3\x81\x82<3", "/images/cache/r.gif"}}},
      {"a title is cut to 1024 bytes once decoded",
       tag(std::string(1020, 'a') + "&amp;&amp;&amp;&amp;&amp; - Hatena Serif",
           src("/images/cache/l.gif")),
       {{std::string(1020, 'a') + "&&&&", "/images/cache/l.gif"}}},
      {"a path of 2048 bytes is taken",
       tag("t - Hatena Serif", src(path(2048))),
       {{"t", path(2048)}}},
      {"a path of 2049 bytes is left out", tag("t - Hatena Serif", src(path(2049))), {}},
      {"bytes that are no UTF-8 count one each",
       tag(std::string(1022, 'a') + "\xe3\x81\xff\xff - Hatena Serif", src("/images/cache/l.gif")),
       {{std::string(1022, 'a') + "\xe3\x81", "/images/cache/l.gif"}}},
  };
}

TEST(Scraper, Table) {
  const Scraper s(kHost);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    std::vector<ScrapedLink> got = s.scrape(c.page);
    EXPECT_TRUE(s.scrapeWithPattern(c.page) == got);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].title.size(), c.want[i].title.size()) << "link " << i;
      EXPECT_TRUE(got[i].title == c.want[i].title) << "link " << i;
      EXPECT_EQ(got[i].path, c.want[i].path) << "link " << i;
    }
  }
}

TEST(Scraper, AtMostSoManyLinksTheRestCounted) {
  const Scraper s(kHost);
  std::string page;
  for (int i = 0; i < 5; ++i)
    page += tag("t" + std::to_string(i) + " - Hatena Serif",
                src("/images/cache/" + std::to_string(i) + ".gif"));
  const struct {
    size_t most, links, dropped;
  } cases[] = {{0, 0, 5}, {3, 3, 2}, {5, 5, 0}, {9, 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.most);
    ScrapedPage got = s.scrape(page, c.most);
    ScrapedPage pattern = s.scrapeWithPattern(page, c.most);
    EXPECT_EQ(pattern.links, got.links);
    EXPECT_EQ(pattern.dropped, got.dropped);
    ASSERT_EQ(got.links.size(), c.links);
    EXPECT_EQ(got.dropped, c.dropped);
    for (size_t i = 0; i < got.links.size(); ++i)
      EXPECT_EQ(got.links[i], (ScrapedLink{"t" + std::to_string(i),
                                           "/images/cache/" + std::to_string(i) + ".gif"}));
  }
}

TEST(Scraper, PathsOver2048BytesAreLeftOutAndCounted) {
  const Scraper s(kHost);
  const std::string page = tag("a - Hatena Serif", src(path(2049))) +
                           tag("b - Hatena Serif", src("/images/cache/b.gif")) +
                           tag("c - Hatena Serif", src(path(6 << 20))) +
                           tag("d - Hatena Serif", src(path(2048))) +
                           tag("e - Hatena Serif", src("/images/cache/e.gif"));
  const struct {
    size_t most, links, dropped, longPaths;
  } cases[] = {{9, 3, 0, 2}, {2, 2, 1, 2}, {1, 1, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.most);
    for (const ScrapedPage& got : {s.scrape(page, c.most), s.scrapeWithPattern(page, c.most)}) {
      ASSERT_EQ(got.links.size(), c.links);
      EXPECT_EQ(got.links[0], (ScrapedLink{"b", "/images/cache/b.gif"}));
      EXPECT_EQ(got.dropped, c.dropped);
      EXPECT_EQ(got.longPaths, c.longPaths);
    }
  }
}

TEST(Scraper, PatternIsTheThreePiecesWithTheHostUnescaped) {
  EXPECT_EQ(
      scrapePattern("a.b"),
      "<img alt=\"([^\"]+) - Hatena Serif\" src=\"http://a.b(/images/cache/[/a-zA-Z0-9]+\\.gif)");
  EXPECT_EQ(scrapePattern("a.b", 80), scrapePattern("a.b"));
  EXPECT_EQ(scrapePattern("a.b", 8080),
            "<img alt=\"([^\"]+) - Hatena Serif\" src=\"http://a.b(?::8080)?"
            "(/images/cache/[/a-zA-Z0-9]+\\.gif)");
}

TEST(Scraper, WithAPortOtherThan80LinksMayNameItOrNot) {
  const std::string page =
      tag("bare - Hatena Serif", src("/images/cache/1.gif")) +
      tag("port - Hatena Serif", src("/images/cache/2.gif", kHost + std::string(":8080"))) +
      tag("other - Hatena Serif", src("/images/cache/3.gif", kHost + std::string(":8081"))) +
      tag("80 - Hatena Serif", src("/images/cache/4.gif", kHost + std::string(":80"))) +
      tag("longer - Hatena Serif", src("/images/cache/5.gif", kHost + std::string(":80801")));
  const struct {
    int port;
    std::vector<ScrapedLink> want;
  } cases[] = {
      {8080, {{"bare", "/images/cache/1.gif"}, {"port", "/images/cache/2.gif"}}},
      {80, {{"bare", "/images/cache/1.gif"}}},  // as ever: ":80" is not named
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    const Scraper s(kHost, c.port);
    EXPECT_EQ(s.scrape(page), c.want);
    EXPECT_EQ(s.scrapeWithPattern(page), c.want);
  }
}

TEST(Scraper, ServiceScraperUsesTheBuildsHost) {
  const std::string page = tag("x - Hatena Serif", src("/images/cache/s.gif", serviceHost));
  std::vector<ScrapedLink> got = serviceScraper().scrape(page);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, "/images/cache/s.gif");
  EXPECT_EQ(&serviceScraper(), &serviceScraper());
}

// The scanner against RE2 over pages of links in which each part is right or
// one of its near misses, with stray pieces between: the near misses are where
// a scanner goes wrong.
TEST(Scraper, ScannerFindsExactlyWhatThePatternFinds) {
  const std::pair<std::string, int> services[] = {
      {"serif.example.com", 80}, {"127.0.0.1:8080", 80}, {"a-b_c", 80}, {"127.0.0.1", 8080}};
  for (const auto& [host, port] : services) {
    const Scraper s(host, port);
    // The host with one byte changed, and with each dot (any byte but a line
    // feed in the pattern) as another byte and as a line feed.
    std::string otherHost = host, dotsOther = host, dotsNewline = host;
    otherHost[1] = otherHost[1] == 'x' ? 'y' : 'x';
    std::replace(dotsOther.begin(), dotsOther.end(), '.', '#');
    std::replace(dotsNewline.begin(), dotsNewline.end(), '.', '\n');
    const std::vector<std::vector<std::string>> parts = {
        {"<img alt=\"", "<img alt=", "<img src=\"", "<IMG alt=\""},
        {"t", "", "\xe4\xbb\x8a\n\xff", "a - Hatena Serif", "<img alt=\"x"},
        {" - Hatena Serif", " - Hatena Seri", "- Hatena Serif", ""},
        {"\" src=\"http://", "\"src=\"http://", "\" src=\"https://", "\""},
        {host, otherHost, dotsOther, dotsNewline, "", host + ":" + std::to_string(port),
         host + ":" + std::to_string(port + 1), host + ":"},
        {"/images/cache/", "/images/cache", "/images/cach/"},
        {"ab/Z9", "", "a.b", "/", "a_b"},
        {".gif", ".gi", "", ".GIF", ".gif.gif"},
        {"\">", "", "\n", " - Hatena Serif\" "},
    };
    std::mt19937 rng(7);
    auto pick = [&](const std::vector<std::string>& v) {
      // The right form half of the time, so that whole links come up often.
      return rng() % 2 ? v[0] : v[rng() % v.size()];
    };
    for (int page = 0; page < 3000; ++page) {
      std::string text;
      for (int link = static_cast<int>(rng() % 5); link > 0; --link)
        for (const auto& part : parts) text += pick(part);
      ASSERT_EQ(s.scrape(text), s.scrapeWithPattern(text))
          << host << " port " << port << " page: " << text;
    }
  }
}

TEST(Scraper, HostThatBreaksThePatternIsReported) {
  try {
    Scraper s("bad(host");
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    // RE2's own words for the cause are its business; the context is ours.
    const std::string prefix = "scraping pattern for bad(host: ";
    EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix);
    EXPECT_GT(std::string(e.what()).size(), prefix.size());
  }
}

}  // namespace

}  // namespace orvane
