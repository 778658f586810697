// The fetch plan: what the fetcher asks the service for next, and what each
// answer or failure means. Single-threaded, with no clock, no thread and no
// SDL of its own: the caller gives the time of each event and carries out
// what the plan answers (Serif does, slideshow/serif.h).
//
// It owns the page counter, the queue of scraped pictures (title and path,
// page order), the failure back-off, the empty-page back-off, the tries of a
// list page and of the front picture, and the outage probe. A round begins
// with want() when a picture is due; each step answers "ask for PATH" (make
// the request, then call answered() or failed()), "here is a picture" (its
// bytes, to decode and show) or "nothing now". Between rounds, waitLeft()
// says how long no request may go out. Every console line the plan has to
// say is queued in order, the request's own path first; takeLines() hands
// them over.
//
// The rules, by what arrived (failed()'s `unreadable` and answered()):
// - Unreadable (a response came and cannot be read): a list page is skipped,
//   with a line, at its third such response with no readable one between; a
//   picture is dropped at once.
// - No usable response: after the failure back-off (1 s doubling to 30 s) the
//   same request is made again, so an outage of any length skips no page and
//   loses no picture. After the front picture's second failure in a row one
//   other request is made first (the next picture, else the next list page):
//   if it is answered, the picture's next failure gives it up, with a line;
//   if not, the picture's count starts again.
// - A response that was read ends the failure back-off and restarts the page's
//   count. A list page without pictures starts the 30 s empty-page back-off,
//   after which the same page is asked for again; an empty picture body drops
//   the picture and, like a failure, starts or lengthens the failure back-off.
// - What a response's status code means is kStatusRules' (below): a failing
//   service (5xx, 429) is a failure without response, whose back-off lasts at
//   least as long as its Retry-After says (at most an hour); a redirect to
//   the same host over plain HTTP is followed once, any other one is a line
//   and, for a list page, the empty-page pause; a picture that is gone or
//   refused is given up at once with one line.
#ifndef ORVANE_SLIDESHOW_FETCH_PLAN_H_
#define ORVANE_SLIDESHOW_FETCH_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "http/body.h"
#include "slideshow/scrape.h"

namespace orvane {

class FetchPlan {
 public:
  // In ms: no list request after an empty page, no request after a failed
  // one (doubling), the most that doubles to, the longest Retry-After honoured.
  static constexpr uint32_t kEmptyPageBackOff = 30000;
  static constexpr uint32_t kFailureBackOffFirst = 1000;
  static constexpr uint32_t kFailureBackOffMax = 30000;
  static constexpr uint32_t kRetryAfterMax = 3600000;
  static constexpr int kPageTries = 3;     // unreadable responses before a page is skipped
  static constexpr int kPictureTries = 3;  // failed fetches before a picture is given up
  static constexpr std::size_t kMaxPagePictures = 1000;     // taken from one list page
  static constexpr std::size_t kMaxListBody = 8 << 20;      // bytes of a list page
  static constexpr std::size_t kMaxPictureBody = 32 << 20;  // bytes of a picture

  // What the service sent back for the request asked for; the fields are the
  // response's as it came (server text), empty when it had none.
  struct Answer {
    std::string code;        // the status code; empty: no status line (an HTTP/0.9 body)
    std::string message;     // the reason phrase
    std::string retryAfter;  // the Retry-After field
    std::string location;    // the Location field
    std::string date;        // the Date field, the reference of an HTTP-date Retry-After
    int64_t receivedAt = 0;  // when it came, in seconds since 1970, when `date` is missing
    Body body;
  };

  // What a status code means, for a list page and for a picture.
  enum class Meaning {
    take,     // the body is the page or the picture
    failing,  // the service is failing: the failure back-off, the same request again
    moved,    // a redirect: followed once to the same host over plain HTTP, else a line and
              // the empty-page pause (list page) or the picture given up
    gone,     // the picture is gone: given up at once with one line
    refused,  // any other code: a line and the empty-page pause, or the picture given up
  };
  struct StatusRule {
    int from, to;  // the codes, inclusive
    Meaning listPage, picture;
  };
  // The first rule whose range holds the code applies; a code that is not
  // three digits is refused. A response without status line is taken.
  static constexpr StatusRule kStatusRules[] = {
      {200, 299, Meaning::take, Meaning::take},
      {300, 399, Meaning::moved, Meaning::moved},
      {404, 404, Meaning::refused, Meaning::gone},
      {410, 410, Meaning::refused, Meaning::gone},
      {429, 429, Meaning::failing, Meaning::failing},
      {500, 599, Meaning::failing, Meaning::failing},
      {100, 999, Meaning::refused, Meaning::refused},
  };

  struct Step {
    enum class Kind {
      nothing,  // no picture now
      ask,      // make the request for `path`, its body bounded to `maxBody`
      picture,  // `title`, `path` and `body` are a picture to decode and show
      failed,   // the round failed as failed() does: nothing to show; wait (waitLeft)
    };
    Kind kind = Kind::nothing;
    std::string path;
    std::size_t maxBody = 0;
    std::string title;
    Body body;
  };

  // `scraper` must outlive the plan. `host` and `port` are the service's: a
  // redirect there over plain HTTP may be followed.
  FetchPlan(const Scraper& scraper, std::string host, int port)
      : scraper_(scraper), host_(std::move(host)), port_(port) {}

  // A picture is due at `now`: the first step of the round. Call it only when
  // waitLeft(now) is 0.
  Step want(uint32_t now);

  // The request of the last "ask" step was answered at `now`: the next step.
  Step answered(uint32_t now, Answer a);

  // The request of the last "ask" step, or anything else in the round, failed
  // at `now` with the text `what`; `unreadable`: a response came and cannot
  // be read. Ends the round.
  void failed(uint32_t now, const std::string& what, bool unreadable);

  // What is left of the failure back-off at `now` in ms; 0 when none is under way.
  uint32_t waitLeft(uint32_t now) const;

  // The console lines since the last call, oldest first.
  std::vector<std::string> takeLines();

  // The requests failed in a row since the last answer; 0: the last one was answered.
  uint32_t failures() const { return failures_; }
  // A list page came back without pictures and none with pictures since.
  bool emptyPage() const { return emptyPage_; }
  // Why the status says "ERROR": the last failure's text while failures go on,
  // else the empty page's line; empty when neither.
  std::string reason() const;

 private:
  enum class Asking { nothing, listPage, picture };

  Step ask(std::string path, std::size_t maxBody);
  Step askPicture();
  Step pageAnswered(uint32_t now, const Body& body);
  Step pictureAnswered(uint32_t now, Body body);
  Step statusAnswered(uint32_t now, const Answer& a, Meaning m, Asking was, bool probing);
  Step notTaken(uint32_t now, const std::string& line, Asking was);
  // The path to ask for after a redirect to `location`; empty when it is not
  // on this host over plain HTTP, or not fit for a request line.
  std::string followable(const std::string& location) const;
  void fail(uint32_t now, const std::string& what, bool unreadable, uint32_t atLeast);
  // The failure back-off the next failure starts or lengthens to.
  uint32_t nextBackOff() const;
  void failureBackOff(uint32_t now, uint32_t atLeast = 0);
  void answered();
  void dropQueued(std::size_t at);
  void say(std::string line) { lines_.push_back(std::move(line)); }

  const Scraper& scraper_;
  const std::string host_;
  const int port_;
  std::string asked_;               // the path the round asked for first
  bool redirected_ = false;         // this round has followed a redirect
  int32_t page_ = 0;                // the last list page that yielded pictures
  std::deque<ScrapedLink> queue_;   // found and not yet fetched, page order
  uint32_t failures_ = 0;           // failed requests in a row
  uint32_t failureBackOffEnd_ = 0;  // clock time the failure back-off ends
  bool emptyPage_ = false;          // a list page came back empty ...
  uint32_t emptyAt_ = 0;            // ... at this clock time
  int pageTries_ = 0;               // unreadable responses of page_ + 1 since the last readable one
  Asking asking_ = Asking::nothing;  // what the request under way is for
  bool probe_ = false;               // this round asks whether the service answers at all
  bool probing_ = false;             // ... and the request under way is that question
  bool listProbed_ = false;          // ... which a list page in this round has answered
  std::size_t at_ = 0;               // the queue position of the picture asked for
  int pictureTries_ = 0;             // failed fetches of the front picture
  bool serviceAnswers_ = false;      // a request answered since the front picture began to fail
  std::string failureText_;          // the last failure's text
  std::string emptyText_;            // the last empty list page's line
  std::vector<std::string> lines_;
};

}  // namespace orvane

#endif  // ORVANE_SLIDESHOW_FETCH_PLAN_H_
