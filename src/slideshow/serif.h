// The fetcher: background worker of the slideshow and keeper of its state.
//
// Names that do not say what they hold:
//   speed      the interval between pictures, in ms (larger: each one shows
//              longer); speedUp() shortens it, speedDown() lengthens it
//   stop       the slideshow is paused; flipStop() pauses or resumes
//   loading    clock time the request under way began (0: none), not a flag
//   error      clock time a list page last came back empty (0: never), not a
//              flag or a text; it starts the empty-page back-off
//   h          the HTTP/1.1 client every request goes through
//   c          what was just fetched: a body in search(); in swapCur() the
//              picture that becomes cur
//   cur        the current picture; get() hands it out
//   page       the last list page that yielded pictures
//   search()   takes the next picture, fetching a list page first when the
//              queue is empty, and downloads it; not a search in any index
//   http_get() one GET; its body, whatever the status
//   msgTicks   clock time msg was set
//   shown      the pictures shown before cur and those stepped back over
//              (history.h), for next() and back()
//   skip       next() asked for a new picture on the next pass
// Two back-offs both show "ERROR": the empty-page back-off (30 s after a
// list page without pictures, `error`) and the failure back-off (1 s doubling
// to 30 s after failed requests in a row, `failures`).
//
// Two threads use a Serif. The display thread constructs it, calls start()
// once, then every frame get() and status(), on keys flipStop(), speedUp(),
// speedDown(), next(), back() and setMsg(), and at the end end() and wait().
// The fetcher thread runs run(), which alone touches the page counter and the
// queue, counts the failures and swaps in new pictures.
//
// Shared between the two are single values, each read and written whole:
// `ended` (set by the display thread), `stop`, `speed` (written by the
// display thread), `loading`, `error`, `failures` (written by the fetcher),
// `swapped` and `skip` (both), and `cur` with `shown` (changed by either
// thread under `curMu`, read through get()). No ordering among them is
// needed: a change is seen by the other thread at its next pass or frame.
// `msg`, `msgTicks` and `msgLive` belong to the display thread alone.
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
// bytes, one line a page), one picture downloaded each time the next is due.
// A page is asked for only when every picture of the one before has been
// taken, and the page counter moves on only when a page yielded pictures: a
// failed or empty page is asked for again (an empty one after the empty-page
// back-off, with the lasting "ERROR" until a page yields pictures again).
//
// Failures, by what arrived:
// - Unreadable: a response came and cannot be read (HttpError: bad framing, a
//   bound passed, the 60 s deadline passed while bytes kept coming). A list
//   page is skipped, with a console line, at its third unreadable response
//   with no readable response between them; a picture is dropped at once.
// - No usable response (anything else: refused, reset, an empty reply,
//   silence, a failed lookup, a body cut off by the connection): after the
//   failure back-off the same request is made again, so an outage of any
//   length skips no page and loses no picture. Only a picture that keeps
//   failing while the service answers other requests is given up, at its
//   third failure, with a console line: after a picture's second failure in
//   a row one other request (the next picture, else the next list page) is
//   made first, and only when that one is answered does the picture's next
//   failure give it up; when it is not, the picture's count starts again.
// - A response that was read ends the failure back-off and restarts the
//   count of unreadable responses. An empty picture body drops the picture
//   and, like a failure, starts or lengthens the failure back-off.
//
// Manners: no request goes out during the failure back-off, and "ERROR"
// shows from a failed request until one succeeds again. A list page may bring
// 8 MiB, a picture 32 MiB, and a request may take 60 s in all.
#ifndef ORVANE_SLIDESHOW_SERIF_H_
#define ORVANE_SLIDESHOW_SERIF_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/clock.h"
#include "base/config.h"
#include "base/console.h"
#include "base/event.h"
#include "base/thread.h"
#include "http/http11.h"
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

  // Shortens the interval by one second, never below kIntervalFloor, and posts the
  // new interval as a message ("9 Sec/Pic"), also when already at five.
  virtual void speedUp();

  // Lengthens the interval by one second and posts it as a message.
  virtual void speedDown();

  // Sets the interval to `ms` (the command line's), posting nothing. Display
  // thread, before start().
  void setInterval(int32_t ms) { speed = ms; }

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

 protected:
  static constexpr int32_t kStartSpeed = 10000;  // ms between pictures at start
  static constexpr int32_t kSpeedStep = 1000;
  static constexpr uint32_t kMsgTime = 500;    // ms a message stays the status
  static constexpr uint32_t kPassDelay = 100;  // ms the loop waits after a pass
  static constexpr uint32_t kEmptyPageBackOff =
      30000;  // ms without list requests after an empty page
  static constexpr uint32_t kFailureBackOffFirst = 1000;  // ms without requests after a failed one
  static constexpr uint32_t kFailureBackOffMax = 30000;   // the most that doubles to
  static constexpr int kPageTries = 3;     // unreadable responses before a page is skipped
  static constexpr int kPictureTries = 3;  // failed fetches before a picture is given up
  static constexpr std::size_t kMaxPagePictures = 1000;     // taken from one list page
  static constexpr std::size_t kMaxListBody = 8 << 20;      // bytes of a list page
  static constexpr std::size_t kMaxPictureBody = 32 << 20;  // bytes of a picture
  static constexpr uint32_t kDeadline = 60000;              // ms one request may take in all

  // One pass of the loop, inside its guard: unless the failure back-off is under way,
  // fetches the next picture (search) when none is current or the interval
  // has passed since the last swap, unless paused, and swaps it in even when
  // there is none, dropping the replaced one. A failure's text is written as
  // one console line and starts or lengthens the failure back-off, and what
  // arrived decides whether the request is made again (see above). Returns
  // how long to wait before the next pass: the rest of the failure back-off,
  // else 100 ms. Fetcher thread.
  uint32_t pass();

  // One GET of `p` through `h`, its body bounded to `maxBody` bytes: writes
  // `p` as a console line, marks the request as loading while it runs, and
  // returns the response's body whatever its status. The client's failures
  // pass through. Fetcher thread.
  virtual Body http_get(const std::string& p, std::size_t maxBody);

  // The next picture, downloaded and decoded (its surface null when the bytes
  // do not decode, with a console line when checkGif says why), or null when
  // there is none now: on an empty list page and through the empty-page
  // back-off after it, or when
  // the picture's body was empty. The client's failures pass through; the
  // picture asked for stays in the queue until failed() has judged them.
  // Fetcher thread.
  virtual ImagePtr search();

  // Makes `c` (may be null) the current picture and gives back the one it
  // replaces, bypassing the history. Dropping the result releases that
  // picture once no frame holds it any more. Fetcher thread.
  ImagePtr swapCur(ImagePtr c);

  // A new picture `c` (may be null) from search(): the current one, the one
  // it replaces going into the history; or, while the user has stepped back,
  // the last of the history. Fetcher thread.
  void show(ImagePtr c);

  // Steps forward through the history; false when nothing stepped back over
  // is left. Either thread.
  bool stepForward();

  // Calls the change hook, if any. Fetcher thread (and stepForward's caller).
  void notifyChange();

  Clock& clock;
  std::unique_ptr<Http11> h;    // every request goes through it; fetcher only (but see end)
  int32_t page = 0;             // last list page that yielded pictures; fetcher only
  std::deque<ImagePtr> images;  // found and not yet shown, page order; fetcher only
  ImagePtr cur;                 // the current picture; guarded by curMu
  History shown;                // pictures shown before and stepped back over; guarded by curMu
  std::function<void()> changeHook;  // set before start()
  std::mutex curMu;
  Event ended;                        // the end of the thread has been requested
  std::atomic<uint32_t> loading{0};   // clock time the request under way began; 0: none
  std::atomic<uint32_t> error{0};     // clock time a list page last came back empty; 0: never
  std::atomic<uint32_t> failures{0};  // failed requests in a row; 0: the last one answered
  uint32_t failureBackOffEnd = 0;     // clock time the failure back-off ends; fetcher only
  int pageTries = 0;                  // unreadable responses of list page page + 1 since the
                                      // last readable one; fetcher only
  enum class Asking { nothing, listPage, picture };
  Asking asking = Asking::nothing;   // what the request under way is for; fetcher only
  bool probing = false;              // ... and it asks whether the service answers at all,
                                     // for the front picture; fetcher only
  int pictureTries = 0;              // failed fetches of the front picture; fetcher only
  bool serviceAnswers = false;       // a request answered since the front picture began to
                                     // fail; fetcher only
  std::atomic<uint32_t> swapped{0};  // clock time of the last swap or step
  std::atomic<bool> skip{false};     // next() asks for a new picture now
  std::atomic<bool> stop{false};     // paused
  std::string msg;                   // last message for the status line; display only
  uint32_t msgTicks = 0;             // clock time msg was set; display only
  bool msgLive = true;               // status() has not seen msg run out yet; display only
  std::atomic<int32_t> speed{0};     // interval between pictures in ms
  std::string failureText;           // the last failure's console text; guarded by reasonMu
  std::string emptyText;             // the last empty list page's line; guarded by reasonMu
  std::mutex reasonMu;

 private:
  void postSpeed();
  // What is left of the failure back-off in ms; 0 when none is under way.
  uint32_t failureBackOffLeft();
  // A failed request: its text as a console line, the failure back-off, and
  // by what was asked for and whether a response came (`unreadable`): the
  // skip of a list page unreadable three times, the drop of an unreadable
  // picture, the count of a picture's failed fetches and its giving up.
  void failed(const char* what, bool unreadable);
  // One more failure in a row: the failure back-off starts or doubles.
  void failureBackOff();
  // A response was read: the failures in a row and the unreadable responses
  // of the list page start again from none.
  void answered();
  // Takes images[at] out of the queue; the front one takes its count along.
  void dropQueued(std::size_t at);

  const Console console_;  // where the fetcher's lines go; fetcher only

  std::unique_ptr<Scraper> ownScraper_;  // for a service other than the build's
  const Scraper* scraper_;               // the links of `host` (and `port`)
};

}  // namespace orvane

#endif  // ORVANE_SLIDESHOW_SERIF_H_
