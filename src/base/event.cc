#include "base/event.h"

namespace orvane {

void Event::set() {
  {
    // Under the lock, so that a wait between its check and its sleep cannot miss it.
    std::lock_guard<std::mutex> lock(mu_);
    set_ = true;
  }
  cv_.notify_all();
}

void Event::clear() {
  std::lock_guard<std::mutex> lock(mu_);
  set_ = false;
}

bool Event::waitFor(std::chrono::milliseconds t) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, t, [this] { return set_.load(); });
}

}  // namespace orvane
