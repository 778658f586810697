#include "slideshow/image.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "slideshow/video_mode.h"

namespace orvane {

ImagePtr makeImage(std::string title, std::string path) {
  static std::atomic<std::uint64_t> made{0};
  auto* im = new Image{std::move(title), std::move(path), nullptr, {}, ++made};
  return ImagePtr(im, [](Image* p) {
    if (p->surf) {
      std::lock_guard<std::mutex> lock(videoModeMutex());
      SDL_FreeSurface(p->surf);
    }
    delete p;
  });
}

}  // namespace orvane
