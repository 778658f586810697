// How the fetcher's pieces move: run() alternates pass() and a wait on the
// clock that end() cuts short (Clock::waitFor on `ended`). pass() returns at
// once while the plan's failure back-off lasts; otherwise, when a picture is
// due or next() asked for one (`skip`), stepForward() takes it from the
// history if the user had stepped back, else fetch() runs one round of the
// plan: each "ask" step becomes a request (request(), which marks `loading`)
// whose answer goes back to the plan, and a "picture" step is decoded and
// put in place by show(). A failure escapes fetch() to the guard in pass(),
// which hands it to the plan. After each step tell() prints the plan's lines
// and copies what the display reads (`failing`, `emptyPage`, the reason).
#include "slideshow/serif.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "slideshow/decode.h"

namespace orvane {

namespace {

// The clock time now, for a field in which 0 means "none": a reading of 0
// (once in 49.7 days) is kept as 1, a millisecond late.
uint32_t stamp(Clock& clock) {
  const uint32_t t = clock.ticks();
  return t != 0 ? t : 1;
}

// The value of the field `name` (any letter case), or empty.
std::string field(const HttpResponse& r, std::string_view name) {
  const std::optional<std::string_view> v = r.header.findNoCase(name);
  return v ? std::string(*v) : std::string();
}

// What the plan needs of a response.
FetchPlan::Answer answerOf(HttpResponse r) {
  FetchPlan::Answer a;
  a.code = std::move(r.code);
  a.message = std::move(r.message);
  a.retryAfter = field(r, "retry-after");
  a.location = field(r, "location");
  a.date = field(r, "date");
  a.receivedAt = static_cast<int64_t>(std::time(nullptr));
  a.body = std::move(r.messageBody);
  return a;
}

}  // namespace

Serif::Serif(Clock& clock, const std::string& host, int port, Console console)
    : clock(clock),
      h(std::make_unique<Http11>(host, port)),
      console_(std::move(console)),
      ownScraper_(host == serviceHost && port == servicePort
                      ? nullptr
                      : std::make_unique<Scraper>(host, port)),
      plan_(ownScraper_ ? *ownScraper_ : serviceScraper(), host, port) {
  h->close(true);
  h->setDeadline(std::chrono::milliseconds(kDeadline));
  speed = kStartSpeed;
}

Serif::~Serif() {
  end();
  wait();
}

int Serif::run() {
  while (!ended.isSet()) {
    // Cleared before the pass, so that a key pressed during it ends the wait
    // that follows at once; end() sets `ended` before it pokes.
    poked.clear();
    if (ended.isSet()) break;
    clock.waitFor(pass(), poked);
  }
  return 0;
}

uint32_t Serif::pass() {
  if (uint32_t left = plan_.waitLeft(clock.ticks())) return left;
  try {
    const bool due = msUntilDue(clock.ticks()) == 0;
    if (skip.exchange(false) || (!stop && due)) {
      if (stepForward()) {
        swapped = clock.ticks();
      } else if (std::optional<ImagePtr> next = fetch()) {
        show(std::move(*next));
        swapped = clock.ticks();
      }
    }
  } catch (const HttpError& e) {
    failed(e.what(), true);
  } catch (const std::exception& e) {
    failed(e.what(), false);
  } catch (...) {
    failed("unknown error", false);
  }
  if (uint32_t left = plan_.waitLeft(clock.ticks())) return left;
  return untilDue();
}

uint32_t Serif::msUntilDue(uint32_t now) {
  {
    MutexLock lock(curMu);  // back() may set `cur` meanwhile
    if (!cur) return 0;
  }
  // The time since the swap, a difference, stays right when the clock wraps;
  // the swap's time plus the interval would not.
  const uint32_t since = now - swapped;
  const uint32_t interval = static_cast<uint32_t>(speed.load());
  return since > interval ? 0 : interval - since + 1;
}

uint32_t Serif::untilDue() {
  if (stop) return kIdleWait;
  // Due, or at the interval's last millisecond: the next pass soon, as
  // after a pass that found nothing.
  const uint32_t left = msUntilDue(clock.ticks());
  if (left <= 1) return kPassDelay;
  return std::min(left, kIdleWait);
}

void Serif::failed(const char* what, bool unreadable) {
  // A request cut short by end() is the quit the user asked for, not a failure.
  if (ended.isSet()) return;
  plan_.failed(clock.ticks(), what, unreadable);
  tell();
}

void Serif::tell() {
  for (const std::string& l : plan_.takeLines()) console_(l);
  const uint32_t failures = plan_.failures();
  const bool empty = plan_.emptyPage();
  bool changed = failures > toldFailures_ || (empty && !emptyPage);
  toldFailures_ = failures;
  {
    std::string why = plan_.reason();
    MutexLock lock(reasonMu);
    changed = changed || why != reasonText;
    reasonText = std::move(why);
  }
  failing = failures != 0;
  emptyPage = empty;
  if (changed) notifyChange();
}

std::optional<ImagePtr> Serif::fetch() {
  FetchPlan::Step s = plan_.want(clock.ticks());
  while (s.kind == FetchPlan::Step::Kind::ask) {
    tell();  // the request's line first
    s = plan_.answered(clock.ticks(), answerOf(request(s.path, s.maxBody)));
  }
  tell();
  if (s.kind == FetchPlan::Step::Kind::failed) return std::nullopt;
  if (s.kind != FetchPlan::Step::Kind::picture) return nullptr;
  ImagePtr im = makeImage(std::move(s.title), std::move(s.path));
  // A picture the decoder must not see stays without surface, with one line saying why.
  std::string why;
  im->surf = mem2surf(s.body, &why);
  if (!why.empty()) console_(im->path + ": " + why);
  im->gif = std::move(s.body);
  return im;
}

HttpResponse Serif::request(const std::string& p, std::size_t maxBody) {
  loading = stamp(clock);
  notifyChange();
  // However the request ends, it is no longer under way.
  struct Done {
    std::atomic<uint32_t>& loading;
    ~Done() { loading = 0; }
  } done{loading};
  return http_get(p, maxBody);
}

HttpResponse Serif::http_get(const std::string& p, std::size_t maxBody) {
  h->setMaxBodySize(maxBody);
  return h->get(p);
}

ImagePtr Serif::get() {
  MutexLock lock(curMu);
  return cur;
}

void Serif::notifyChange() {
  if (changeHook) changeHook();
}

void Serif::show(ImagePtr c) {
  bool changed = false;
  {
    std::vector<ImagePtr> dropped;  // released after the lock, at once or when their frame ends
    MutexLock lock(curMu);
    if (shown.stepped()) {
      shown.append(std::move(c));
    } else {
      changed = c != cur;
      shown.leave(std::move(cur));
      cur = std::move(c);
    }
    dropped = shown.takeDropped();
  }
  if (changed) notifyChange();
}

bool Serif::stepForward() {
  bool stepped;
  {
    std::vector<ImagePtr> dropped;
    MutexLock lock(curMu);
    stepped = shown.forward(cur);
    dropped = shown.takeDropped();
  }
  if (stepped) notifyChange();
  return stepped;
}

void Serif::next() {
  if (stepForward())
    swapped = clock.ticks();
  else
    skip = true;
  poke();
}

bool Serif::back() {
  std::vector<ImagePtr> dropped;
  MutexLock lock(curMu);
  if (!shown.back(cur)) return false;
  dropped = shown.takeDropped();
  swapped = clock.ticks();
  poke();
  return true;
}

void Serif::end() {
  ended.set();
  poke();
  h->interrupt();
}

void Serif::flipStop() {
  stop = !stop;
  poke();
}

void Serif::speedUp() {
  int32_t s = speed - kSpeedStep;
  speed = s < kIntervalFloor ? kIntervalFloor : s;
  postSpeed();
}

void Serif::speedDown() {
  // No upper limit in practice; stop at the last whole second an int32 holds
  // instead of overflowing after two million presses.
  constexpr int32_t top = std::numeric_limits<int32_t>::max() / kSpeedStep * kSpeedStep;
  int32_t s = speed;
  speed = s > top - kSpeedStep ? top : s + kSpeedStep;
  postSpeed();
}

void Serif::postSpeed() {
  poke();
  setMsg(std::to_string(speed / 1000) + " Sec/Pic");
}

void Serif::setMsg(std::string m) {
  msg = std::move(m);
  msgTicks = clock.ticks();
  msgLive = true;
}

std::string Serif::reason() {
  MutexLock lock(reasonMu);
  return reasonText;
}

std::string Serif::status() {
  uint32_t now = clock.ticks();
  if (msgLive) {
    if (now - msgTicks < kMsgTime) return msg;
    msgLive = false;
  }
  if (stop) return "PAUSE";
  if (emptyPage || failing) return "ERROR";
  if (uint32_t began = loading; began != 0)
    return "LOADING" + std::string((now - began) / 100 % 10, '.');
  return {};
}

}  // namespace orvane
