// How a round moves: want() decides between the next list page (the queue is
// empty, or a probe is due and no other picture is queued) and the front
// picture (during a probe the one behind it). A list page's answer fills the
// queue and goes on to its first picture in the same round; a picture leaves
// the queue only once its request has been answered, or when failed() gives
// it up. `asking_` and `probing_` say what the request under way is for, so
// that failed() can apply the rules of fetch_plan.h.
#include "slideshow/fetch_plan.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/text.h"
#include "http/http_error.h"

namespace orvane {

namespace {

std::string listPath(int32_t n) { return "/seriflist/?page=" + std::to_string(n); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT") in seconds since 1970;
// false for anything else (the obsolete forms are not taken).
bool parseHttpDate(std::string_view v, int64_t& t) {
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (v.size() != 29 || v[3] != ',' || v[4] != ' ' || v[7] != ' ' || v[11] != ' ' || v[16] != ' ' ||
      v[19] != ':' || v[22] != ':' || v.substr(25) != " GMT")
    return false;
  for (std::size_t i : {5, 6, 12, 13, 14, 15, 17, 18, 20, 21, 23, 24})
    if (!isDigit(v[i])) return false;
  auto num = [&](std::size_t at, std::size_t n) {
    int x = 0;
    for (std::size_t i = at; i < at + n; ++i) x = x * 10 + (v[i] - '0');
    return x;
  };
  const char* m = std::strstr(kMonths, std::string(v.substr(8, 3)).c_str());
  if (m == nullptr || (m - kMonths) % 3 != 0) return false;
  const int month = static_cast<int>(m - kMonths) / 3 + 1;
  const int day = num(5, 2), hour = num(17, 2), minute = num(20, 2), second = num(23, 2);
  if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
  t = daysFromCivil(num(12, 4), month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return true;
}

// The wait a Retry-After field asks for in ms, at most kRetryAfterMax; 0 when
// it asks for none or cannot be read. An HTTP-date counts from the
// response's Date, else from when the response came.
uint32_t retryAfterMs(const FetchPlan::Answer& a) {
  const std::string& v = a.retryAfter;
  if (v.empty()) return 0;
  const uint32_t most = FetchPlan::kRetryAfterMax / 1000;
  int64_t seconds = 0;
  if (std::all_of(v.begin(), v.end(), isDigit)) {
    for (char c : v) seconds = std::min<int64_t>(seconds * 10 + (c - '0'), most);
  } else {
    int64_t at = 0, ref = a.receivedAt;
    if (!parseHttpDate(v, at)) return 0;
    if (!a.date.empty() && !parseHttpDate(a.date, ref)) ref = a.receivedAt;
    seconds = std::clamp<int64_t>(at - ref, 0, most);
  }
  return static_cast<uint32_t>(seconds) * 1000;
}

FetchPlan::Meaning meaningOf(const std::string& code, bool listPage) {
  if (code.empty()) return FetchPlan::Meaning::take;  // an HTTP/0.9 body, as it always was
  if (code.size() != 3 || !std::all_of(code.begin(), code.end(), isDigit))
    return FetchPlan::Meaning::refused;
  const int n = std::stoi(code);
  for (const FetchPlan::StatusRule& r : FetchPlan::kStatusRules)
    if (n >= r.from && n <= r.to) return listPage ? r.listPage : r.picture;
  return FetchPlan::Meaning::refused;
}

// "503 Service Unavailable", the server's words made safe to print.
std::string statusText(const FetchPlan::Answer& a) {
  std::string t = serverText(a.code);
  if (!a.message.empty()) t += " " + serverText(a.message);
  return t;
}

}  // namespace

FetchPlan::Step FetchPlan::ask(std::string path, std::size_t maxBody) {
  say(path);
  if (!redirected_) asked_ = path;  // the lines name what the round asked for
  Step s;
  s.kind = Step::Kind::ask;
  s.path = std::move(path);
  s.maxBody = maxBody;
  return s;
}

FetchPlan::Step FetchPlan::want(uint32_t now) {
  asking_ = Asking::nothing;
  probing_ = false;
  listProbed_ = false;
  redirected_ = false;
  if (emptyPage_ && now - emptyAt_ < kEmptyPageBackOff) return {};
  // The front picture has failed twice for want of a response: one other
  // request first, whose answer tells an outage from a picture that alone fails.
  probe_ = pictureTries_ >= kPictureTries - 1 && !serviceAnswers_;
  if (queue_.empty() || (probe_ && queue_.size() == 1)) {
    // The counter moves on only once the page has come back with pictures:
    // a failed request or an empty page is asked for again.
    asking_ = Asking::listPage;
    probing_ = probe_;
    return ask(listPath(page_ + 1), kMaxListBody);
  }
  return askPicture();
}

FetchPlan::Step FetchPlan::askPicture() {
  at_ = probe_ && !listProbed_ ? 1 : 0;
  asking_ = Asking::picture;
  probing_ = at_ == 1;
  return ask(queue_[at_].path, kMaxPictureBody);
}

FetchPlan::Step FetchPlan::answered(uint32_t now, Answer a) {
  const Asking was = asking_;
  if (was == Asking::nothing) return {};
  const Meaning m = meaningOf(a.code, was == Asking::listPage);
  if (m == Meaning::failing) {
    // As a request without response: the back-off, at least what the service asks for.
    const uint32_t wait = std::max(nextBackOff(), retryAfterMs(a));
    fail(now, statusText(a) + ", retry in " + std::to_string((wait + 999) / 1000) + " s", false,
         wait);
    Step s;
    s.kind = Step::Kind::failed;
    return s;
  }
  const bool probing = probing_;
  asking_ = Asking::nothing;
  probing_ = false;
  if (m != Meaning::take) return statusAnswered(now, a, m, was, probing);
  if (was == Asking::listPage) return pageAnswered(now, a.body);
  return pictureAnswered(now, std::move(a.body));
}

FetchPlan::Step FetchPlan::statusAnswered(uint32_t now, const Answer& a, Meaning m, Asking was,
                                          bool probing) {
  answered();  // a response, read: the service answers
  if (probing) serviceAnswers_ = true;
  if (m == Meaning::moved) {
    const std::string path = followable(a.location);
    if (!redirected_ && !path.empty()) {
      redirected_ = true;
      asking_ = was;
      probing_ = probing;
      return ask(path, was == Asking::listPage ? kMaxListBody : kMaxPictureBody);
    }
    std::string line = asked_ + ": ";
    if (a.location.empty())
      line += statusText(a) + " without a Location";
    else if (startsWithNoCase(a.location, "https:"))
      line += "moved to " + serverText(a.location) + "; orvane speaks plain HTTP";
    else
      line += "moved to " + serverText(a.location) + ", not followed";
    return notTaken(now, line, was);
  }
  std::string line = asked_ + ": " + statusText(a);
  if (was == Asking::picture) line += m == Meaning::gone ? ", the picture is gone" : ", given up";
  return notTaken(now, line, was);
}

FetchPlan::Step FetchPlan::notTaken(uint32_t now, const std::string& line, Asking was) {
  say(line);
  if (was == Asking::listPage) {
    // As an empty page: asked for again after the pause, with the line under "ERROR".
    emptyText_ = line;
    emptyPage_ = true;
    emptyAt_ = now;
  } else {
    dropQueued(at_);
  }
  return {};
}

std::string FetchPlan::followable(const std::string& location) const {
  std::string path;
  if (location.size() > 1 && location[0] == '/' && location[1] != '/') {
    path = location;
  } else if (startsWithNoCase(location, "http://")) {
    const std::size_t slash = std::min(location.find('/', 7), location.size());
    const std::string_view authority = std::string_view(location).substr(7, slash - 7);
    if (!sameNoCase(authority, host_ + ":" + std::to_string(port_)) &&
        !(port_ == 80 && sameNoCase(authority, host_)))
      return {};
    path = slash < location.size() ? location.substr(slash) : "/";
  } else {
    return {};
  }
  // It goes into a request line and a console line: printable ASCII, bounded.
  if (path.size() > kMaxPathBytes ||
      !std::all_of(path.begin(), path.end(), [](char c) { return c > ' ' && c < 0x7F; }))
    return {};
  return path;
}

FetchPlan::Step FetchPlan::pageAnswered(uint32_t now, const Body& body) {
  answered();
  if (probe_) serviceAnswers_ = listProbed_ = true;
  const int32_t next = page_ + 1;
  const std::string list = listPath(next);
  ScrapedPage found = scraper_.scrape(body, kMaxPagePictures);
  if (found.longPaths != 0)
    say(list + ": " + std::to_string(found.longPaths) + " pictures dropped for a path over " +
        std::to_string(kMaxPathBytes) + " bytes");
  if (found.dropped != 0)
    say(list + ": " + std::to_string(found.links.size()) + " pictures taken, " +
        std::to_string(found.dropped) + " dropped");
  for (ScrapedLink& l : found.links) queue_.push_back(std::move(l));
  if (found.links.empty()) return notTaken(now, list + ": no pictures", Asking::listPage);
  page_ = next;
  emptyPage_ = false;  // recovered: the status no longer shows "ERROR"
  return askPicture();
}

FetchPlan::Step FetchPlan::pictureAnswered(uint32_t now, Body body) {
  ScrapedLink link = std::move(queue_[at_]);
  dropQueued(at_);
  if (at_ == 1) serviceAnswers_ = true;
  if (body.empty()) {
    // Dropped, as a picture with nothing to show; but a service that sends
    // empty bodies is not asked ten times a second.
    say(link.path + ": empty body");
    failureBackOff(now);
    return {};
  }
  answered();
  Step s;
  s.kind = Step::Kind::picture;
  s.title = std::move(link.title);
  s.path = std::move(link.path);
  s.body = std::move(body);
  return s;
}

void FetchPlan::failed(uint32_t now, const std::string& what, bool unreadable) {
  fail(now, what, unreadable, 0);
}

void FetchPlan::fail(uint32_t now, const std::string& what, bool unreadable, uint32_t atLeast) {
  say(what);
  failureText_ = what;
  failureBackOff(now, atLeast);
  const Asking was = asking_;
  const bool probe = probing_;
  asking_ = Asking::nothing;
  probing_ = false;
  if (was == Asking::listPage && unreadable && ++pageTries_ == kPageTries) {
    ++page_;
    pageTries_ = 0;
    say(listPath(page_) + ": skipped after " + std::to_string(kPageTries) +
        " unreadable responses");
  }
  if (was == Asking::picture) {
    if (unreadable) {
      dropQueued(probe ? 1 : 0);
    } else if (!probe && ++pictureTries_ >= kPictureTries && serviceAnswers_) {
      // The service answered the request in between: this picture alone fails.
      say(queue_.front().path + ": given up after " + std::to_string(kPictureTries) + " tries");
      dropQueued(0);
    }
  }
  if (probe && was != Asking::nothing) {
    if (unreadable)
      serviceAnswers_ = true;  // a response came, if not a readable one
    else
      pictureTries_ = 0;  // no answer either: an outage, which is no fault of the picture
  }
}

uint32_t FetchPlan::waitLeft(uint32_t now) const {
  // Clock times wrap: what is left is a signed difference.
  const int32_t left = static_cast<int32_t>(failureBackOffEnd_ - now);
  return failures_ != 0 && left > 0 ? static_cast<uint32_t>(left) : 0;
}

uint32_t FetchPlan::nextBackOff() const {
  const uint32_t n = std::min(failures_ + 1, 16u);  // far past the longest wait; no overflow
  return std::min(kFailureBackOffFirst << (n - 1), kFailureBackOffMax);
}

void FetchPlan::failureBackOff(uint32_t now, uint32_t atLeast) {
  const uint32_t wait = std::max(nextBackOff(), atLeast);
  failures_ = std::min(failures_ + 1, 16u);
  failureBackOffEnd_ = now + wait;
}

void FetchPlan::answered() {
  failures_ = 0;
  pageTries_ = 0;
}

void FetchPlan::dropQueued(std::size_t at) {
  queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(at));
  if (at == 0) {
    pictureTries_ = 0;
    serviceAnswers_ = false;
  }
}

std::vector<std::string> FetchPlan::takeLines() {
  std::vector<std::string> l;
  l.swap(lines_);
  return l;
}

std::string FetchPlan::reason() const {
  if (failures_ != 0) return failureText_;
  if (emptyPage_) return emptyText_;
  return {};
}

}  // namespace orvane
