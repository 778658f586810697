// The fetch plan driven with plain values: each case is the service's answers
// to the requests, in order, and what the plan does with them: its console
// lines (the request's path first), the waits it asks for, and what each
// round yields.
#include "slideshow/fetch_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "slideshow/scrape.h"

namespace orvane {

namespace {

const char kHost[] = "serif.test";

// An answer as a case writes it: "page:a,b" (a list page with the pictures a
// and b, "page:" one without), "gif" (a picture's bytes), "empty" (an empty
// body), all three with the status 200; "CODE REASON;Field: value;..." (that
// status and those fields, with an error page); "down" (no usable response),
// "bad" (a response that cannot be read).
Body bodyOf(const std::string& answer) {
  if (answer == "gif") return Body("GIF89a");
  if (answer == "empty") return Body();
  std::string page = "<html>";
  for (std::size_t at = 5; at < answer.size();) {
    std::size_t comma = answer.find(',', at);
    if (comma == std::string::npos) comma = answer.size();
    const std::string t = answer.substr(at, comma - at);
    page += "<img alt=\"" + t + " - Hatena Serif\" src=\"http://" + kHost + "/images/cache/" + t +
            ".gif\">";
    at = comma + 1;
  }
  return Body(page);
}

FetchPlan::Answer answerOf(const std::string& answer) {
  FetchPlan::Answer a;
  a.receivedAt = 1798632000;  // 2026-12-30 12:00:00 UTC
  if (answer.empty() || answer[0] < '0' || answer[0] > '9') {
    a.code = "200";
    a.message = "OK";
    a.body = bodyOf(answer);
    return a;
  }
  std::size_t end = std::min(answer.find(';'), answer.size());
  const std::string status = answer.substr(0, end);
  a.code = status.substr(0, status.find(' '));
  a.message = status.find(' ') == std::string::npos ? "" : status.substr(status.find(' ') + 1);
  while (end < answer.size()) {
    const std::size_t at = end + 1;
    end = std::min(answer.find(';', at), answer.size());
    const std::string f = answer.substr(at, end - at);
    const std::string name = f.substr(0, f.find(": ")), value = f.substr(f.find(": ") + 2);
    (name == "Retry-After" ? a.retryAfter : name == "Location" ? a.location : a.date) = value;
  }
  a.body = Body("<html><body>" + status + "</body></html>");
  return a;
}

struct Case {
  const char* name;
  std::vector<std::string> answers;
  std::vector<std::string> want;
  uint32_t step = 100;    // ms from one round to the next
  uint32_t start = 1000;  // the clock at the first round
};

// Rounds as Serif makes them, one every `step` ms unless the plan asks for a
// wait, until the answers run out: the plan's lines, "wait N", and each
// round's "show TITLE" or "none".
std::vector<std::string> run(const Scraper& scraper, const Case& c) {
  FetchPlan plan(scraper, kHost, 80);
  std::vector<std::string> got;
  auto lines = [&] {
    for (std::string& l : plan.takeLines()) got.push_back(std::move(l));
  };
  uint32_t now = c.start;
  std::size_t next = 0;
  for (;;) {
    if (uint32_t w = plan.waitLeft(now)) {
      got.push_back("wait " + std::to_string(w));
      now += w;
      continue;
    }
    FetchPlan::Step s = plan.want(now);
    bool failed = false;
    while (s.kind == FetchPlan::Step::Kind::ask) {
      lines();
      if (next == c.answers.size()) return got;
      const std::string& a = c.answers[next++];
      if (a == "down" || a == "bad") {
        plan.failed(now, a, a == "bad");
        failed = true;
        break;
      }
      s = plan.answered(now, answerOf(a));
      if (s.kind == FetchPlan::Step::Kind::failed) {
        failed = true;
        break;
      }
    }
    lines();
    if (!failed) {
      EXPECT_EQ(s.kind == FetchPlan::Step::Kind::picture,
                s.path == "/images/cache/" + s.title + ".gif");
      got.push_back(s.kind == FetchPlan::Step::Kind::picture ? "show " + s.title : "none");
    }
    if (plan.waitLeft(now) == 0) now += c.step;  // a wait the round asks for comes at once
  }
}

const std::string kPage1 = "/seriflist/?page=1";
const std::string kPage2 = "/seriflist/?page=2";
std::string gif(const std::string& t) { return "/images/cache/" + t + ".gif"; }

TEST(FetchPlan, Table) {
  const Case cases[] = {
      {"a page's pictures in page order, then the next page",
       {"page:a,b", "gif", "gif", "page:c", "gif"},
       {kPage1, gif("a"), "show a", gif("b"), "show b", kPage2, gif("c"), "show c",
        "/seriflist/?page=3"}},
      {"an empty page: the same page again after 30 s, with no request between",
       {"page:", "page:a", "gif"},
       {kPage1, kPage1 + ": no pictures", "none", "none", "none", kPage1, gif("a"), "show a",
        kPage2},
       10000},
      {"the empty-page back-off across the wrap of the clock",
       {"page:", "page:a"},
       {kPage1, kPage1 + ": no pictures", "none", "none", "none", kPage1, gif("a")},
       10000,
       4294957296u},
      {"failures in a row back off from 1 s doubling to 30 s; the same page is asked again",
       {"down", "down", "down", "down", "down", "down", "down", "page:a", "gif"},
       {kPage1, "down", "wait 1000",  kPage1, "down",   "wait 2000",  kPage1, "down", "wait 4000",
        kPage1, "down", "wait 8000",  kPage1, "down",   "wait 16000", kPage1, "down", "wait 30000",
        kPage1, "down", "wait 30000", kPage1, gif("a"), "show a",     kPage2}},
      {"a response ends the back-off: the next failure starts again at 1 s",
       {"down", "page:a,b", "gif", "down"},
       {kPage1, "down", "wait 1000", kPage1, gif("a"), "show a", gif("b"), "down", "wait 1000",
        gif("b")}},
      {"the failure back-off across the wrap of the clock",
       {"down", "page:a"},
       {kPage1, "down", "wait 1000", kPage1, gif("a")},
       100,
       4294967000u},
      {"a list page unreadable three times is skipped; no response between does not count",
       {"bad", "down", "bad", "bad", "page:z", "gif"},
       {kPage1, "bad", "wait 1000", kPage1, "down", "wait 2000", kPage1, "bad", "wait 4000", kPage1,
        "bad", kPage1 + ": skipped after 3 unreadable responses", "wait 8000", kPage2, gif("z"),
        "show z", "/seriflist/?page=3"}},
      {"an unreadable picture is dropped at once",
       {"page:a,b", "bad", "gif"},
       {kPage1, gif("a"), "bad", "wait 1000", gif("b"), "show b", kPage2}},
      {"an empty picture body drops the picture and backs off",
       {"page:a,b,c", "empty", "empty", "gif"},
       {kPage1, gif("a"), gif("a") + ": empty body", "none", "wait 1000", gif("b"),
        gif("b") + ": empty body", "none", "wait 2000", gif("c"), "show c", kPage2}},
      {"a picture that alone fails is given up at its third try, the next one asked between",
       {"page:a,b,c", "gif", "down", "down", "gif", "down"},
       {kPage1, gif("a"), "show a", gif("b"), "down", "wait 1000", gif("b"), "down", "wait 2000",
        gif("c"), "show c", gif("b"), "down", gif("b") + ": given up after 3 tries", "wait 1000",
        kPage2}},
      {"... or the next list page when it is the last of its page",
       {"page:a,b", "gif", "down", "down", "page:z", "down", "gif"},
       {kPage1, gif("a"), "show a", gif("b"), "down", "wait 1000", gif("b"), "down", "wait 2000",
        kPage2, gif("b"), "down", gif("b") + ": given up after 3 tries", "wait 1000", gif("z"),
        "show z", "/seriflist/?page=3"}},
      {"an outage: the request between is not answered either, and the picture's count restarts",
       {"page:a,b,c", "gif", "down", "down", "down", "down", "down", "down", "gif", "gif"},
       {kPage1,      gif("a"),    "show a", gif("b"),     "down",      "wait 1000", gif("b"),
        "down",      "wait 2000", gif("c"), "down",       "wait 4000", gif("b"),    "down",
        "wait 8000", gif("b"),    "down",   "wait 16000", gif("c"),    "down",      "wait 30000",
        gif("b"),    "show b",    gif("c"), "show c",     kPage2}},
      {"an outage of the last picture of a page: the next page between, nothing skipped",
       {"page:a", "down", "down", "down", "gif", "page:z"},
       {kPage1, gif("a"), "down", "wait 1000", gif("a"), "down", "wait 2000", kPage2, "down",
        "wait 4000", gif("a"), "show a", kPage2, gif("z")}},
      {"an unreadable answer to the request between is an answer: the picture is given up next",
       {"page:a,b", "down", "down", "bad", "down"},
       {kPage1, gif("a"), "down", "wait 1000", gif("a"), "down", "wait 2000", gif("b"), "bad",
        "wait 4000", gif("a"), "down", gif("a") + ": given up after 3 tries", "wait 8000", kPage2}},
  };
  const Scraper scraper(kHost);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(scraper, c), c.want);
  }
}

// What each status code means (FetchPlan::kStatusRules).
TEST(FetchPlan, StatusTable) {
  const std::string k503 = "503 Service Unavailable";
  const Case cases[] = {
      {"a 502 page for a picture: the failure back-off and the same picture again",
       {"page:a", "502 Bad Gateway", "gif"},
       {kPage1, gif("a"), "502 Bad Gateway, retry in 1 s", "wait 1000", gif("a"), "show a",
        kPage2}},
      {"a 503 for a list page: the same page again, nothing skipped",
       {"503 Service Unavailable", "500 Internal Server Error", "page:a"},
       {kPage1, k503 + ", retry in 1 s", "wait 1000", kPage1,
        "500 Internal Server Error, retry in 2 s", "wait 2000", kPage1, gif("a")}},
      {"Retry-After in seconds is waited out",
       {"page:a", k503 + ";Retry-After: 6", "gif"},
       {kPage1, gif("a"), k503 + ", retry in 6 s", "wait 6000", gif("a"), "show a", kPage2}},
      {"Retry-After as an HTTP date, counted from the response's Date",
       {"429 Too Many Requests;Retry-After: Wed, 30 Dec 2026 12:00:10 GMT;Date: Wed, 30 Dec 2026 "
        "11:59:50 GMT",
        "page:a"},
       {kPage1, "429 Too Many Requests, retry in 20 s", "wait 20000", kPage1, gif("a")}},
      {"... or from when it came, without a Date",
       {"429 Too Many Requests;Retry-After: Wed, 30 Dec 2026 12:00:10 GMT", "page:a"},
       {kPage1, "429 Too Many Requests, retry in 10 s", "wait 10000", kPage1, gif("a")}},
      {"a date already past asks for no more than the back-off",
       {k503 + ";Retry-After: Sun, 06 Nov 1994 08:49:37 GMT", "page:a"},
       {kPage1, k503 + ", retry in 1 s", "wait 1000", kPage1, gif("a")}},
      {"Retry-After is honoured up to an hour",
       {k503 + ";Retry-After: 86400", k503 + ";Retry-After: 99999999999999999999999", "page:a"},
       {kPage1, k503 + ", retry in 3600 s", "wait 3600000", kPage1, k503 + ", retry in 3600 s",
        "wait 3600000", kPage1, gif("a")}},
      {"a Retry-After shorter than the back-off leaves the back-off",
       {"down", "down", k503 + ";Retry-After: 1", "page:a"},
       {kPage1, "down", "wait 1000", kPage1, "down", "wait 2000", kPage1, k503 + ", retry in 4 s",
        "wait 4000", kPage1, gif("a")}},
      {"a Retry-After that cannot be read leaves the back-off",
       {k503 + ";Retry-After: soon", k503 + ";Retry-After: -5", "page:a"},
       {kPage1, k503 + ", retry in 1 s", "wait 1000", kPage1, k503 + ", retry in 2 s", "wait 2000",
        kPage1, gif("a")}},
      {"an outage of 503s loses no picture",
       {"page:a,b", "gif", k503, k503, k503, "gif"},
       {kPage1, gif("a"), "show a", gif("b"), k503 + ", retry in 1 s", "wait 1000", gif("b"),
        k503 + ", retry in 2 s", "wait 2000", kPage2, k503 + ", retry in 4 s", "wait 4000",
        gif("b"), "show b", kPage2}},
      {"the reason phrase is server text, made safe to print",
       {"503 \x1b[2J", "page:a"},
       {kPage1, "503 \\x1b[2J, retry in 1 s", "wait 1000", kPage1, gif("a")}},
      {"404 and 410 for a picture: gone, given up at once with one line",
       {"page:a,b,c", "404 Not Found", "410 Gone", "gif"},
       {kPage1, gif("a"), gif("a") + ": 404 Not Found, the picture is gone", "none", gif("b"),
        gif("b") + ": 410 Gone, the picture is gone", "none", gif("c"), "show c", kPage2}},
      {"other codes on a picture: one line and the picture given up",
       {"page:a,b,c", "403 Forbidden", "2000 Odd", "gif"},
       {kPage1, gif("a"), gif("a") + ": 403 Forbidden, given up", "none", gif("b"),
        gif("b") + ": 2000 Odd, given up", "none", gif("c"), "show c", kPage2}},
      {"a list page moved to https: one line and the empty-page pause",
       {"301 Moved Permanently;Location: https://serif.test/seriflist/?page=1", "page:a"},
       {kPage1,
        kPage1 + ": moved to https://serif.test/seriflist/?page=1; orvane speaks plain HTTP",
        "none", "none", "none", kPage1, gif("a")},
       10000},
      {"a list page moved on its host over plain HTTP: followed once",
       {"302 Found;Location: http://SERIF.test/seriflist/?page=1&v=2", "page:a", "gif"},
       {kPage1, "/seriflist/?page=1&v=2", gif("a"), "show a", kPage2}},
      {"a picture moved to a path of its host: followed once",
       {"page:a", "307 Temporary Redirect;Location: /images/cache/x/a.gif", "gif"},
       {kPage1, gif("a"), "/images/cache/x/a.gif", "show a", kPage2}},
      {"a second redirect is not followed",
       {"302 Found;Location: /p2", "302 Found;Location: /p3"},
       {kPage1, "/p2", kPage1 + ": moved to /p3, not followed", "none", "none", "none", kPage1},
       10000},
      {"a redirect to another host or port is not followed",
       {"page:a,b", "301 Moved Permanently;Location: http://other.test/images/cache/a.gif",
        "301 Moved Permanently;Location: http://serif.test:8080/images/cache/b.gif"},
       {kPage1, gif("a"),
        gif("a") + ": moved to http://other.test/images/cache/a.gif, not followed", "none",
        gif("b"), gif("b") + ": moved to http://serif.test:8080/images/cache/b.gif, not followed",
        "none", kPage2}},
      {"a redirect to a path unfit for a request line is not followed",
       {"302 Found;Location: /a b"},
       {kPage1, kPage1 + ": moved to /a b, not followed", "none", kPage1},
       30000},
      {"a redirect without a Location",
       {"302 Found"},
       {kPage1, kPage1 + ": 302 Found without a Location", "none", kPage1},
       30000},
      {"other codes on a list page: one line and the empty-page pause",
       {"403 Forbidden", "404 Not Found", "page:a"},
       {kPage1, kPage1 + ": 403 Forbidden", "none", kPage1, kPage1 + ": 404 Not Found", "none",
        kPage1, gif("a")},
       30000},
  };
  const Scraper scraper(kHost);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(scraper, c), c.want);
  }
}

// What the display shows comes from the plan: "ERROR" and its reason.
TEST(FetchPlan, FailuresAndTheEmptyPageGiveTheReason) {
  const Scraper scraper(kHost);
  FetchPlan plan(scraper, kHost, 80);
  EXPECT_EQ(plan.reason(), "");
  plan.want(1000);
  plan.answered(1000, answerOf("page:"));
  EXPECT_TRUE(plan.emptyPage());
  EXPECT_EQ(plan.failures(), 0u);
  EXPECT_EQ(plan.reason(), "/seriflist/?page=1: no pictures");
  EXPECT_EQ(plan.want(30999).kind, FetchPlan::Step::Kind::nothing);
  plan.want(31000);
  plan.failed(31000, "unable to connect", false);
  EXPECT_EQ(plan.failures(), 1u);
  EXPECT_EQ(plan.reason(), "unable to connect");  // the failure first
  EXPECT_EQ(plan.waitLeft(31000), 1000u);
  EXPECT_EQ(plan.waitLeft(31999), 1u);
  EXPECT_EQ(plan.waitLeft(32000), 0u);
  plan.want(32000);
  plan.answered(32000, answerOf("page:a"));
  EXPECT_FALSE(plan.emptyPage());
  EXPECT_EQ(plan.failures(), 0u);
  EXPECT_EQ(plan.reason(), "");
}

}  // namespace

}  // namespace orvane
