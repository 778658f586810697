#include "slideshow/history.h"

#include <SDL.h>

#include <utility>

namespace orvane {

std::size_t pictureBytes(const Image& im) {
  std::size_t n = im.gif.size();
  if (im.surf) n += static_cast<std::size_t>(im.surf->pitch) * static_cast<std::size_t>(im.surf->h);
  return n;
}

void History::add(std::deque<ImagePtr>& to, ImagePtr im, bool front) {
  if (!im) return;
  bytes_ += pictureBytes(*im);
  if (front)
    to.push_front(std::move(im));
  else
    to.push_back(std::move(im));
}

ImagePtr History::take(std::deque<ImagePtr>& from, bool front) {
  ImagePtr im = std::move(front ? from.front() : from.back());
  if (front)
    from.pop_front();
  else
    from.pop_back();
  bytes_ -= pictureBytes(*im);
  return im;
}

void History::trim() {
  while (pictures() > maxPictures_ || bytes_ > maxBytes_)
    dropped_.push_back(before_.empty() ? take(after_, false) : take(before_, true));
}

void History::leave(ImagePtr cur) {
  add(before_, std::move(cur), false);
  trim();
}

void History::append(ImagePtr im) {
  add(after_, std::move(im), false);
  trim();
}

bool History::back(ImagePtr& cur) {
  if (before_.empty()) return false;
  ImagePtr prev = take(before_, false);
  add(after_, std::move(cur), true);
  cur = std::move(prev);
  trim();
  return true;
}

bool History::forward(ImagePtr& cur) {
  if (after_.empty()) return false;
  ImagePtr next = take(after_, true);
  add(before_, std::move(cur), false);
  cur = std::move(next);
  trim();
  return true;
}

std::vector<ImagePtr> History::takeDropped() { return std::exchange(dropped_, {}); }

}  // namespace orvane
