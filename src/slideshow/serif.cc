// The fetcher loop. run() alternates pass() and a wait on the clock that
// end() cuts short (Clock::waitFor on `ended`). A pass does nothing while the
// failure back-off is under way; otherwise, when a picture is due, search() takes the
// next one from the queue, refilling the queue from the next list page first,
// and the result is swapped in. A failure escapes search() to the guard in
// pass(), which prints it, counts it and sets the failure back-off; whether it was a
// list page (`listing`) and unreadable (HttpError) decides whether the page
// is skipped. Any response that arrives resets the count.
#include "slideshow/serif.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <utility>

#include "slideshow/decode.h"

namespace orvane {

namespace {

std::string listPath(int32_t n) { return "/seriflist/?page=" + std::to_string(n); }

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
    // `cur` is written on this thread only, so reading it here needs no lock.
    if (!stop && (!cur || swapped + static_cast<uint32_t>(speed) < ticks)) {
      // Dropping the replaced picture frees its surface and bytes, at once
      // or when the frame that holds it ends.
      swapCur(search()).reset();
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

void Serif::failed(const char* what, bool unreadable) {
  console_(what);
  failures = std::min(failures + 1, 16u);  // far past the longest wait; no overflow
  failureBackOffEnd =
      clock.ticks() + std::min(kFailureBackOffFirst << (failures - 1), kFailureBackOffMax);
  if (listing && unreadable && ++pageTries == kPageTries) {
    ++page;
    pageTries = 0;
    console_(listPath(page) + ": skipped after " + std::to_string(kPageTries) +
             " unreadable responses");
  }
}

Body Serif::http_get(const std::string& p, std::size_t maxBody) {
  console_(p);
  h->setMaxBodySize(maxBody);
  loading = clock.ticks();
  // However the request ends, it is no longer under way.
  struct Done {
    std::atomic<uint32_t>& loading;
    ~Done() { loading = 0; }
  } done{loading};
  HttpResponse res = h->get(p);
  failures = 0;
  return std::move(res.messageBody);
}

ImagePtr Serif::search() {
  listing = false;
  if (error != 0 && clock.ticks() < error + kEmptyPageBackOff) return nullptr;
  if (images.empty()) {
    // The counter moves on only once the page has come back with pictures:
    // a failed request or an empty page is asked for again.
    const int32_t next = page + 1;
    const std::string list = listPath(next);
    listing = true;
    const Body c = http_get(list, kMaxListBody);
    listing = false;
    pageTries = 0;
    ScrapedPage found = scraper_->scrape(c, kMaxPagePictures);
    if (found.longPaths != 0)
      console_(list + ": " + std::to_string(found.longPaths) +
               " pictures dropped for a path over " + std::to_string(kMaxPathBytes) + " bytes");
    if (found.dropped != 0)
      console_(list + ": " + std::to_string(found.links.size()) + " pictures taken, " +
               std::to_string(found.dropped) + " dropped");
    for (ScrapedLink& l : found.links)
      images.push_back(makeImage(std::move(l.title), std::move(l.path)));
    if (images.empty()) {
      error = clock.ticks();
      return nullptr;
    }
    page = next;
    error = 0;  // recovered: the status no longer shows "ERROR"
  }
  ImagePtr im = std::move(images.front());
  images.pop_front();
  Body c = http_get(im->path, kMaxPictureBody);
  if (c.empty()) return nullptr;  // dropped; it has left the queue already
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

ImagePtr Serif::swapCur(ImagePtr c) {
  std::lock_guard<std::mutex> lock(curMu);
  std::swap(cur, c);
  return c;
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
}

std::string Serif::status() {
  uint32_t now = clock.ticks();
  if (now < msgTicks + kMsgTime) return msg;
  if (stop) return "PAUSE";
  if (error != 0 || failures != 0) return "ERROR";
  if (uint32_t began = loading; began != 0)
    return "LOADING" + std::string((now - began) / 100 % 10, '.');
  return {};
}

}  // namespace orvane
