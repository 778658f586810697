#include "slideshow/video_mode.h"

std::mutex& videoModeMutex() {
  static std::mutex mu;
  return mu;
}
