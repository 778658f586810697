// The fetcher: background worker of the slideshow and keeper of its state.
//
// Names that do not say what they hold:
//   speed      the interval between pictures, in ms (larger: each one shows
//              longer); speedUp() shortens it, speedDown() lengthens it
//   stop       the slideshow is paused; flipStop() pauses or resumes
//   loading    clock time the request under way began (0: none), not a flag
//   h          the HTTP/1.1 client every request goes through
//   cur        the current picture; get() hands it out
//   fetch()    one round of the fetch plan: the requests it asks for, then
//              the picture decoded (or none)
//   http_get() one GET through h; the response, whatever its status
//   msgTicks   clock time msg was set
//   shown      the pictures shown before cur and those stepped back over
//              (history.h), for next() and back()
//   skip       next() asked for a new picture on the next pass
//
// What to ask for and what an answer or a failure means is the fetch plan's
// (fetch_plan.h: the page counter, the queue, the tries, both back-offs and
// the outage probe); Serif is its thread driver, which makes the requests it
// asks for, prints its lines, decodes the pictures, and keeps what the
// display reads.
//
// Two threads use a Serif. The display thread constructs it, calls start()
// once, then every frame get() and status(), on keys flipStop(), speedUp(),
// speedDown(), next(), back() and setMsg(), and at the end end() and wait().
// The fetcher thread runs run(), which alone touches the plan and swaps in new
// pictures.
//
// Shared between the two are single values, each read and written whole:
// `ended` (set by the display thread), `stop`, `speed` (written by the
// display thread), `loading`, `emptyPage`, `failing` (written by the fetcher),
// `swapped` and `skip` (both), `cur` with `shown` (changed by either thread
// under `curMu`, read through get()) and the reason text (under `reasonMu`).
// No ordering among them is needed: a change is seen by the other thread at
// its next pass or frame. `msg`, `msgTicks` and `msgLive` belong to the
// display thread alone.
//
// The picture get() hands out is shared (see image.h): the fetcher releases
// a replaced picture by dropping its reference, so the frame that took it
// keeps it whole until the frame is done with it.
//
// Pictures that stop being current are kept in `shown` (history.h, under
// `curMu`) for next() and back(): back() steps to the picture shown before,
// at once and from memory; next() steps forward through the pictures stepped
// back over, and once there are none it has the fetcher get a new one on its
// next pass. A step restarts the interval, and when it has passed the
// fetcher too steps forward through the history before it asks for anything
// new. A picture that arrives while the user has stepped back waits at the
// end of the history instead of replacing the one chosen.
//
// Where the pictures come from: the list pages /seriflist/?page=1, 2, ... in
// turn, each page's links in page order (at most 1000 of a page; the rest are
// dropped with a console line, and so are those whose path is over 2048
// bytes, one line a page), one picture downloaded each time the next is due;
// the failures and their rules are the plan's (fetch_plan.h).
//
// Manners: no request goes out during the failure back-off, and "ERROR"
// shows from a failed request until one succeeds again. A list page may bring
// 8 MiB, a picture 32 MiB, and a request may take 60 s in all.
#ifndef ORVANE_SLIDESHOW_SERIF_H_
#define ORVANE_SLIDESHOW_SERIF_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/config.h"
#include "base/console.h"
#include "base/event.h"
#include "base/mutex.h"
#include "base/thread.h"
#include "http/http11.h"
#include "slideshow/fetch_plan.h"
#include "slideshow/history.h"
#include "slideshow/image.h"
#include "slideshow/scrape.h"

namespace orvane {

// The shortest interval between pictures in ms: speedUp() stops there and the
// command line refuses less.
inline constexpr int32_t kIntervalFloor = 5000;

class Serif : public Thread {
 public:
  // Initial state: no picture, not paused, interval 10000 ms. The thread
  // does not run until start(). `clock` must outlive the Serif. Requests go
  // to `host` and `port` over an Http11 client that asks the server to close
  // the connection after each response, with a deadline of 60 s; the scraped
  // links must be on `host`, or for a port other than 80 on `host` or
  // "host:port". The fetcher's console lines go to `console`, called on the
  // fetcher thread. Nothing is connected here. Throws Scraper's
  // std::invalid_argument for a host that breaks the scraping pattern.
  explicit Serif(Clock& clock, const std::string& host = serviceHost, int port = servicePort,
                 Console console = consoleLine);

  // Ends the thread and waits for it, if the owner has not done so.
  ~Serif() override;

  // Thread body: pass() and the wait it asks for, until end() is called,
  // which also ends the wait under way at once. Returns 0.
  int run() override;

  // One pass of the loop, inside its guard: unless the failure back-off is
  // under way, gets the next picture when none is current or the interval has
  // passed since the last swap, unless paused (from the history when the user
  // had stepped back, else by fetch()), and swaps it in even when there is
  // none, dropping the replaced one. A failure's text is handed to the plan,
  // which prints it and decides what comes next. Returns how long to wait
  // before the next pass: the rest of the plan's back-off; else, with a
  // picture shown and the next not due yet, until it is due, at most a
  // second (paused: a second), since next(), back(), a pause or a new
  // interval end the wait at once; else 100 ms.
  // Fetcher thread, or the owner's while the thread is not started.
  uint32_t pass();

  // One round of the fetch plan: writes its lines, makes the requests it asks
  // for (request()), and decodes the picture it yields (its surface null when
  // the bytes do not decode, with a console line when checkGif says why); null
  // when it yields none, and no value when the round failed as a failed
  // request does (a failing service's status), so that nothing is swapped in.
  // The client's failures pass through. Fetcher thread.
  virtual std::optional<ImagePtr> fetch();

  // One GET of `p` through the client, its body bounded to `maxBody` bytes;
  // the response whatever its status. The client's failures pass through.
  // Fetcher thread.
  virtual HttpResponse http_get(const std::string& p, std::size_t maxBody);

  // The client, for its settings (time limits, its clock) before start().
  Http11& client() { return *h; }

  // The current picture, or null. Thread-safe.
  virtual ImagePtr get();

  // Asks the thread to leave its loop before its next pass; does not wait.
  // The loop's wait ends at once and a request in progress fails at once
  // (the client is interrupted), so wait() is held up neither by a pause nor
  // by a stalled server. Thread-safe.
  virtual void end();

  // Shows the next picture now: the next one stepped back over, else a new
  // one, which the fetcher asks for on its next pass, paused or not. Restarts
  // the interval. Display thread; thread-safe.
  virtual void next();

  // Shows the picture shown before the current one, from memory, and
  // restarts the interval; false, and nothing changes, when the history holds
  // none. Display thread; thread-safe.
  virtual bool back();

  // Pauses or resumes the slideshow.
  virtual void flipStop();

  // Whether the slideshow is paused. Thread-safe.
  bool paused() const { return stop; }

  // Shortens the interval by one second, never below kIntervalFloor, and posts the
  // new interval as a message ("9 Sec/Pic"), also when already at five.
  virtual void speedUp();

  // Lengthens the interval by one second and posts it as a message.
  virtual void speedDown();

  // Sets the interval to `ms` (the command line's), posting nothing. Thread-safe.
  void setInterval(int32_t ms) {
    speed = ms;
    poke();
  }

  // The interval between pictures in ms. Thread-safe.
  int32_t interval() const { return speed; }

  // Called on the fetcher thread right after each change that the display
  // shows: another current picture, a request begun (status "LOADING"), a
  // failure or an empty list page ("ERROR"). The display thread's wake-up, so
  // that it draws at once and need not look by itself. Display thread,
  // before start().
  void setChangeHook(std::function<void()> hook) { changeHook = std::move(hook); }

  // Shows `m` as the status for the next 500 ms. Display thread only.
  virtual void setMsg(std::string m);

  // Why the status says "ERROR": the console text of the last failed
  // request while failures go on, else the line of the empty list page
  // ("/seriflist/?page=N: no pictures"); empty when there is no error.
  // Thread-safe.
  virtual std::string reason();

  // The status line for this frame, possibly empty: a message within its
  // 500 ms, else "PAUSE", else "ERROR" (the empty-page back-off's lasting
  // one, or the failure back-off's since the last request failed), else "LOADING" with 0 to 9 dots
  // (one more each 100 ms of the request under way), else empty. Display thread only.
  virtual std::string status();

 private:
  static constexpr int32_t kStartSpeed = 10000;  // ms between pictures at start
  static constexpr int32_t kSpeedStep = 1000;
  static constexpr uint32_t kMsgTime = 500;     // ms a message stays the status
  static constexpr uint32_t kPassDelay = 100;   // ms the loop waits after a pass
  static constexpr uint32_t kIdleWait = 1000;   // ... at most, with nothing due
  static constexpr uint32_t kDeadline = 60000;  // ms one request may take in all

  // The request of an "ask" step: marks it as loading while it runs and
  // calls http_get(). Fetcher thread.
  HttpResponse request(const std::string& p, std::size_t maxBody);
  // The plan's lines to the console, and what it now says the display shows.
  void tell();
  // A failure in a pass, handed to the plan unless end() asked for it.
  void failed(const char* what, bool unreadable);
  // Makes `c` (may be null) the current picture, the one it replaces going
  // into the history; or, while the user has stepped back, the last of the
  // history. Fetcher thread.
  void show(ImagePtr c);
  // Steps forward through the history; false when nothing stepped back over
  // is left. Either thread.
  bool stepForward();
  // Calls the change hook, if any.
  void notifyChange();
  void postSpeed();
  // Milliseconds from `now` until the next picture is due: 0 once it is (no
  // picture yet, or more than the interval since the last swap).
  uint32_t msUntilDue(uint32_t now);
  // How long the loop may sleep after a pass that asked for nothing.
  uint32_t untilDue();
  void poke() { poked.set(); }

  Clock& clock;
  std::unique_ptr<Http11> h;  // every request goes through it; fetcher only (but see end)
  const Console console_;     // where the fetcher's lines go; fetcher only
  std::unique_ptr<Scraper> ownScraper_;  // for a service other than the build's
  FetchPlan plan_;                       // what to ask for next; fetcher only
  uint32_t toldFailures_ = 0;            // plan_.failures() when last told; fetcher only
  Mutex curMu;
  ImagePtr cur GUARDED_BY(curMu);      // the current picture
  History shown GUARDED_BY(curMu);     // pictures shown before and stepped back over
  std::function<void()> changeHook;    // set before start()
  Event ended;                         // the end of the thread has been requested
  Event poked;                         // a key changed what is due (or end()): the loop's wait ends
  std::atomic<uint32_t> loading{0};    // clock time the request under way began; 0: none
  std::atomic<bool> emptyPage{false};  // the plan's empty-page "ERROR"
  std::atomic<bool> failing{false};    // the plan's failure "ERROR": the last request failed
  std::atomic<uint32_t> swapped{0};    // clock time of the last swap or step
  std::atomic<bool> skip{false};       // next() asks for a new picture now
  std::atomic<bool> stop{false};       // paused
  std::string msg;                     // last message for the status line; display only
  uint32_t msgTicks = 0;               // clock time msg was set; display only
  bool msgLive = true;                 // status() has not seen msg run out yet; display only
  std::atomic<int32_t> speed{0};       // interval between pictures in ms
  Mutex reasonMu;
  std::string reasonText GUARDED_BY(reasonMu);  // the plan's reason when last told
};

}  // namespace orvane

#endif  // ORVANE_SLIDESHOW_SERIF_H_
