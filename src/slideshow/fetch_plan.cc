// How a round moves: want() decides between the next list page (the queue is
// empty, or a probe is due and no other picture is queued) and the front
// picture (during a probe the one behind it). A list page's answer fills the
// queue and goes on to its first picture in the same round; a picture leaves
// the queue only once its request has been answered, or when failed() gives
// it up. `asking_` and `probing_` say what the request under way is for, so
// that failed() can apply the rules of fetch_plan.h.
#include "slideshow/fetch_plan.h"

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

std::string listPath(int32_t n) { return "/seriflist/?page=" + std::to_string(n); }

}  // namespace

FetchPlan::Step FetchPlan::ask(std::string path, std::size_t maxBody) {
  say(path);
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
  asking_ = Asking::nothing;
  probing_ = false;
  if (was == Asking::listPage) return pageAnswered(now, a.body);
  if (was == Asking::picture) return pictureAnswered(now, std::move(a.body));
  return {};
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
  if (found.links.empty()) {
    emptyText_ = list + ": no pictures";
    say(emptyText_);
    emptyPage_ = true;
    emptyAt_ = now;
    return {};
  }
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
  say(what);
  failureText_ = what;
  failureBackOff(now);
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

void FetchPlan::failureBackOff(uint32_t now) {
  failures_ = std::min(failures_ + 1, 16u);  // far past the longest wait; no overflow
  failureBackOffEnd_ = now + std::min(kFailureBackOffFirst << (failures_ - 1), kFailureBackOffMax);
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
