#include "slideshow/video_mode.h"

namespace orvane {

std::mutex& videoModeMutex() {
  static std::mutex mu;
  return mu;
}

}  // namespace orvane
