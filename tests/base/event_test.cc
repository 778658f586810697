#include "base/event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace orvane {

namespace {

TEST(Event, StaysSetOnceSet) {
  Event e;
  EXPECT_FALSE(e.isSet());
  EXPECT_FALSE(e.waitFor(std::chrono::milliseconds(0)));
  e.set();
  EXPECT_TRUE(e.isSet());
  EXPECT_TRUE(e.waitFor(std::chrono::hours(1)));
  e.set();
  EXPECT_TRUE(e.isSet());
}

// Only set() can end this wait before the hour is over.
TEST(Event, SetEndsAWaitOnAnotherThread) {
  Event e;
  bool woken = false;
  std::thread waiter([&] { woken = e.waitFor(std::chrono::hours(1)); });
  e.set();
  waiter.join();
  EXPECT_TRUE(woken);
}

}  // namespace

}  // namespace orvane
