#include "base/clock.h"

#include <chrono>

#include "base/event.h"

namespace orvane {

Clock::~Clock() = default;

bool Clock::waitFor(uint32_t ms, Event& wake) {
  return wake.waitFor(std::chrono::milliseconds(ms));
}

}  // namespace orvane
