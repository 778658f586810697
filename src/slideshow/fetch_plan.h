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
#ifndef ORVANE_SLIDESHOW_FETCH_PLAN_H_
#define ORVANE_SLIDESHOW_FETCH_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "http/body.h"
#include "slideshow/scrape.h"

namespace orvane {

class FetchPlan {
 public:
  static constexpr uint32_t kEmptyPageBackOff =
      30000;  // ms without list requests after an empty page
  static constexpr uint32_t kFailureBackOffFirst = 1000;  // ms without requests after a failed one
  static constexpr uint32_t kFailureBackOffMax = 30000;   // the most that doubles to
  static constexpr int kPageTries = 3;     // unreadable responses before a page is skipped
  static constexpr int kPictureTries = 3;  // failed fetches before a picture is given up
  static constexpr std::size_t kMaxPagePictures = 1000;     // taken from one list page
  static constexpr std::size_t kMaxListBody = 8 << 20;      // bytes of a list page
  static constexpr std::size_t kMaxPictureBody = 32 << 20;  // bytes of a picture

  // What the service sent back for the request asked for.
  struct Answer {
    Body body;
  };

  struct Step {
    enum class Kind {
      nothing,  // no picture now
      ask,      // make the request for `path`, its body bounded to `maxBody`
      picture,  // `title`, `path` and `body` are a picture to decode and show
    };
    Kind kind = Kind::nothing;
    std::string path;
    std::size_t maxBody = 0;
    std::string title;
    Body body;
  };

  // `scraper` must outlive the plan.
  explicit FetchPlan(const Scraper& scraper) : scraper_(scraper) {}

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
  void failureBackOff(uint32_t now);
  void answered();
  void dropQueued(std::size_t at);
  void say(std::string line) { lines_.push_back(std::move(line)); }

  const Scraper& scraper_;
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
