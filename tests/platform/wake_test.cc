// The wake-up's own wait, as both systems have it: a signal ends it and is
// taken, from this thread or another; nothing signalled, it runs out.
#include "platform/wake.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvane {
namespace {

// Long enough that a wait which misses the signal fails by its result.
constexpr std::uint32_t kLong = 60000;

TEST(WakeUpTest, WaitEndsWithTheSignalAndTakesIt) {
  WakeUp wake;
  ASSERT_TRUE(wake.ok());
  EXPECT_EQ(WakeUp::End::kTimeout, wake.waitWithMessages(0));
  wake.signal();
  wake.signal();
  EXPECT_EQ(WakeUp::End::kWake, wake.waitWithMessages(kLong));
  EXPECT_EQ(WakeUp::End::kTimeout, wake.waitWithMessages(0)) << "both signals taken";
}

TEST(WakeUpTest, SignalFromAnotherThreadEndsAWaitUnderWay) {
  WakeUp wake;
  ASSERT_TRUE(wake.ok());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::thread other([&wake] { wake.signal(); });
    EXPECT_EQ(WakeUp::End::kWake, wake.waitWithMessages(kLong));
    other.join();
  }
}

}  // namespace
}  // namespace orvane
