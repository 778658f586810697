// The pictures shown before the current one, for the keys that step back and
// forward through them without asking the service again.
//
// The shown pictures form one sequence in the order they were first shown;
// the current picture stands somewhere in it. `before` holds those shown
// earlier (oldest first), `after` those stepped back over (the next one
// first). The current picture itself is not held here: Serif keeps it in
// `cur`.
//
// Bounds: at most kMaxPictures pictures and kMaxBytes bytes between `before`
// and `after`, a picture counting its GIF bytes plus its decoded surface's
// pixel bytes (pitch x height). Past a bound the oldest go first (the front
// of `before`); only when `before` is empty do pictures leave the far end of
// `after`. A picture dropped here is released once no frame holds it
// (image.h); the dropped ones are handed back through takeDropped() so that
// the caller can let them go outside its lock.
//
// Not thread-safe: Serif guards it with the lock of `cur`.
#ifndef ORVANE_SLIDESHOW_HISTORY_H_
#define ORVANE_SLIDESHOW_HISTORY_H_

#include <cstddef>
#include <deque>
#include <vector>

#include "slideshow/image.h"

namespace orvane {

// The bytes a picture holds: its GIF bytes plus its surface's pixel bytes.
std::size_t pictureBytes(const Image& im);

class History {
 public:
  static constexpr std::size_t kMaxPictures = 20;
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

  explicit History(std::size_t maxPictures = kMaxPictures, std::size_t maxBytes = kMaxBytes)
      : maxPictures_(maxPictures), maxBytes_(maxBytes) {}

  // `cur` has been replaced by a newer picture: it joins the end of `before`
  // (null: nothing to keep). Only while nothing was stepped back over.
  void leave(ImagePtr cur);

  // A new picture arrived while pictures stepped back over wait in `after`:
  // it goes behind them, to be shown when the steps forward reach it.
  void append(ImagePtr im);

  // Steps back: `cur` (may be null) goes to the front of `after` and becomes
  // the picture shown before it. False, and no change, when nothing earlier
  // is held.
  bool back(ImagePtr& cur);

  // Steps forward: `cur` goes to the end of `before` and becomes the next
  // picture of `after`. False, and no change, when `after` is empty.
  bool forward(ImagePtr& cur);

  // Whether pictures stepped back over wait to be shown again.
  bool stepped() const { return !after_.empty(); }

  std::size_t pictures() const { return before_.size() + after_.size(); }
  std::size_t bytes() const { return bytes_; }

  // The pictures the bounds have dropped since the last call.
  std::vector<ImagePtr> takeDropped();

 private:
  void add(std::deque<ImagePtr>& to, ImagePtr im, bool front);
  ImagePtr take(std::deque<ImagePtr>& from, bool front);
  void trim();

  std::size_t maxPictures_, maxBytes_;
  std::deque<ImagePtr> before_;  // shown before the current one, oldest first
  std::deque<ImagePtr> after_;   // stepped back over, the next one first
  std::size_t bytes_ = 0;
  std::vector<ImagePtr> dropped_;
};

}  // namespace orvane

#endif  // ORVANE_SLIDESHOW_HISTORY_H_
