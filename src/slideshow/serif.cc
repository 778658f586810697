// How the fetcher's pieces move: run() alternates pass() and a wait on the
// clock that end() cuts short (Clock::waitFor on `ended`). pass() returns at
// once while the failure back-off lasts; otherwise, when a picture is due or
// next() asked for one (`skip`), stepForward() takes it from the history if
// the user had stepped back, else search() first asks for the next list page
// when the queue is empty (or when a probe is due and no other picture is
// queued), then downloads the front picture (during a probe the one behind
// it), which leaves the queue only once a response came, and show() puts it
// in place. Every request goes through http_get(), which marks `loading`;
// answered() resets the counts after a response. A failure escapes search()
// to the guard in pass(): failed() prints it, starts or lengthens the failure
// back-off and, from what was asked for (`asking`, `probing`) and whether it
// was unreadable (HttpError), applies serif.h's rules on failures: a page's
// tries, a picture's tries and `serviceAnswers`.
#include "slideshow/serif.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include "slideshow/decode.h"

namespace orvane {

namespace {

std::string listPath(int32_t n) { return "/seriflist/?page=" + std::to_string(n); }

// The clock time now, for a field in which 0 means "none": a reading of 0
// (once in 49.7 days) is kept as 1, a millisecond late.
uint32_t stamp(Clock& clock) {
  const uint32_t t = clock.ticks();
  return t != 0 ? t : 1;
}

}  // namespace

Serif::Serif(Clock& clock, const std::string& host, int port, Console console)
    : clock(clock),
      h(std::make_unique<Http11>(host, port)),
      console_(std::move(console)),
      ownScraper_(host == serviceHost && port == servicePort
                      ? nullptr
                      : std::make_unique<Scraper>(host, port)),
      scraper_(ownScraper_ ? ownScraper_.get() : &serviceScraper()) {
  h->close(true);
  h->setDeadline(std::chrono::milliseconds(kDeadline));
  speed = kStartSpeed;
}

Serif::~Serif() {
  end();
  wait();
}

int Serif::run() {
  while (!ended.isSet()) clock.waitFor(pass(), ended);
  return 0;
}

uint32_t Serif::failureBackOffLeft() {
  // Clock times wrap: what is left is a signed difference.
  const int32_t left = static_cast<int32_t>(failureBackOffEnd - clock.ticks());
  return failures != 0 && left > 0 ? static_cast<uint32_t>(left) : 0;
}

uint32_t Serif::pass() {
  if (uint32_t left = failureBackOffLeft()) return left;
  try {
    uint32_t ticks = clock.ticks();
    bool due;
    {
      std::lock_guard<std::mutex> lock(curMu);  // back() may set `cur` meanwhile
      // The time since the swap, a difference, stays right when the clock
      // wraps; the swap's time plus the interval would not.
      due = !cur || ticks - swapped > static_cast<uint32_t>(speed);
    }
    if (skip.exchange(false) || (!stop && due)) {
      if (!stepForward()) show(search());
      swapped = clock.ticks();
    }
  } catch (const HttpError& e) {
    failed(e.what(), true);
  } catch (const std::exception& e) {
    failed(e.what(), false);
  } catch (...) {
    failed("unknown error", false);
  }
  if (uint32_t left = failureBackOffLeft()) return left;
  return kPassDelay;
}

void Serif::failureBackOff() {
  failures = std::min(failures + 1, 16u);  // far past the longest wait; no overflow
  notifyChange();
  failureBackOffEnd =
      clock.ticks() + std::min(kFailureBackOffFirst << (failures - 1), kFailureBackOffMax);
}

void Serif::answered() {
  failures = 0;
  pageTries = 0;
}

void Serif::dropQueued(std::size_t at) {
  images.erase(images.begin() + static_cast<std::ptrdiff_t>(at));
  if (at == 0) {
    pictureTries = 0;
    serviceAnswers = false;
  }
}

void Serif::failed(const char* what, bool unreadable) {
  // A request cut short by end() is the quit the user asked for, not a failure.
  if (ended.isSet()) return;
  console_(what);
  {
    std::lock_guard<std::mutex> lock(reasonMu);
    failureText = what;
  }
  failureBackOff();
  const Asking was = asking;
  const bool probe = probing;
  asking = Asking::nothing;
  probing = false;
  if (was == Asking::listPage && unreadable && ++pageTries == kPageTries) {
    ++page;
    pageTries = 0;
    console_(listPath(page) + ": skipped after " + std::to_string(kPageTries) +
             " unreadable responses");
  }
  if (was == Asking::picture) {
    if (unreadable) {
      dropQueued(probe ? 1 : 0);
    } else if (!probe && ++pictureTries >= kPictureTries && serviceAnswers) {
      // The service answered the request in between: this picture alone fails.
      console_(images.front()->path + ": given up after " + std::to_string(kPictureTries) +
               " tries");
      dropQueued(0);
    }
  }
  if (probe && was != Asking::nothing) {
    if (unreadable)
      serviceAnswers = true;  // a response came, if not a readable one
    else
      pictureTries = 0;  // no answer either: an outage, which is no fault of the picture
  }
}

Body Serif::http_get(const std::string& p, std::size_t maxBody) {
  console_(p);
  h->setMaxBodySize(maxBody);
  loading = stamp(clock);
  notifyChange();
  // However the request ends, it is no longer under way.
  struct Done {
    std::atomic<uint32_t>& loading;
    ~Done() { loading = 0; }
  } done{loading};
  HttpResponse res = h->get(p);
  return std::move(res.messageBody);
}

ImagePtr Serif::search() {
  asking = Asking::nothing;
  probing = false;
  if (error != 0 && clock.ticks() - error < kEmptyPageBackOff) return nullptr;
  // The front picture has failed twice for want of a response: one other
  // request first, whose answer tells an outage from a picture that alone fails.
  const bool probe = pictureTries >= kPictureTries - 1 && !serviceAnswers;
  bool listProbed = false;
  if (images.empty() || (probe && images.size() == 1)) {
    // The counter moves on only once the page has come back with pictures:
    // a failed request or an empty page is asked for again.
    const int32_t next = page + 1;
    const std::string list = listPath(next);
    asking = Asking::listPage;
    probing = probe;
    const Body c = http_get(list, kMaxListBody);
    asking = Asking::nothing;
    probing = false;
    answered();
    if (probe) serviceAnswers = listProbed = true;
    ScrapedPage found = scraper_->scrape(c, kMaxPagePictures);
    if (found.longPaths != 0)
      console_(list + ": " + std::to_string(found.longPaths) +
               " pictures dropped for a path over " + std::to_string(kMaxPathBytes) + " bytes");
    if (found.dropped != 0)
      console_(list + ": " + std::to_string(found.links.size()) + " pictures taken, " +
               std::to_string(found.dropped) + " dropped");
    for (ScrapedLink& l : found.links)
      images.push_back(makeImage(std::move(l.title), std::move(l.path)));
    if (found.links.empty()) {
      const std::string line = list + ": no pictures";
      console_(line);
      {
        std::lock_guard<std::mutex> lock(reasonMu);
        emptyText = line;
      }
      error = stamp(clock);
      notifyChange();
      return nullptr;
    }
    page = next;
    error = 0;  // recovered: the status no longer shows "ERROR"
  }
  // The picture leaves the queue only once its request has ended in a
  // response (or failed() gives it up).
  const std::size_t at = probe && !listProbed ? 1 : 0;
  asking = Asking::picture;
  probing = at == 1;
  Body c = http_get(images[at]->path, kMaxPictureBody);
  asking = Asking::nothing;
  probing = false;
  ImagePtr im = std::move(images[at]);
  dropQueued(at);
  if (at == 1) serviceAnswers = true;
  if (c.empty()) {
    // Dropped, as a picture with nothing to show; but a service that sends
    // empty bodies is not asked ten times a second.
    console_(im->path + ": empty body");
    failureBackOff();
    return nullptr;
  }
  answered();
  // A picture the decoder must not see stays without surface, with one line saying why.
  std::string why;
  im->surf = mem2surf(c, &why);
  if (!why.empty()) console_(im->path + ": " + why);
  im->gif = std::move(c);
  return im;
}

ImagePtr Serif::get() {
  std::lock_guard<std::mutex> lock(curMu);
  return cur;
}

void Serif::notifyChange() {
  if (changeHook) changeHook();
}

ImagePtr Serif::swapCur(ImagePtr c) {
  bool changed;
  {
    std::lock_guard<std::mutex> lock(curMu);
    std::swap(cur, c);
    changed = c != cur;
  }
  if (changed) notifyChange();
  return c;
}

void Serif::show(ImagePtr c) {
  bool changed = false;
  {
    std::vector<ImagePtr> dropped;  // released after the lock, at once or when their frame ends
    std::lock_guard<std::mutex> lock(curMu);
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
    std::lock_guard<std::mutex> lock(curMu);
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
}

bool Serif::back() {
  std::vector<ImagePtr> dropped;
  std::lock_guard<std::mutex> lock(curMu);
  if (!shown.back(cur)) return false;
  dropped = shown.takeDropped();
  swapped = clock.ticks();
  return true;
}

void Serif::end() {
  ended.set();
  h->interrupt();
}

void Serif::flipStop() { stop = !stop; }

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

void Serif::postSpeed() { setMsg(std::to_string(speed / 1000) + " Sec/Pic"); }

void Serif::setMsg(std::string m) {
  msg = std::move(m);
  msgTicks = clock.ticks();
  msgLive = true;
}

std::string Serif::reason() {
  std::lock_guard<std::mutex> lock(reasonMu);
  if (failures != 0) return failureText;
  if (error != 0) return emptyText;
  return {};
}

std::string Serif::status() {
  uint32_t now = clock.ticks();
  if (msgLive) {
    if (now - msgTicks < kMsgTime) return msg;
    msgLive = false;
  }
  if (stop) return "PAUSE";
  if (error != 0 || failures != 0) return "ERROR";
  if (uint32_t began = loading; began != 0)
    return "LOADING" + std::string((now - began) / 100 % 10, '.');
  return {};
}

}  // namespace orvane
