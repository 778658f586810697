// The wake-up's wait beside the thread's window messages: a message that
// comes ends it, from this thread or another; one the thread has seen and
// left in its queue does not, or the frame loop would spin.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "platform/wake.h"

namespace orvane {
namespace {

constexpr std::uint32_t kLong = 60000;
constexpr UINT kMessage = WM_APP + 1;

// Takes every message of this thread's queue.
void emptyQueue() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(WakeUpWinTest, NewMessageEndsTheWaitAndSeenOneDoesNot) {
  WakeUp wake;
  ASSERT_TRUE(wake.ok());
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
  emptyQueue();
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), kMessage, 0, 0));
  EXPECT_EQ(WakeUp::End::kMessage, wake.waitWithMessages(kLong));
  // Looked at and left there (as a message nobody takes would be).
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(kMessage, msg.message);
  EXPECT_EQ(WakeUp::End::kTimeout, wake.waitWithMessages(0));
  emptyQueue();
  // The wake-up counts with a message waiting as well.
  wake.signal();
  EXPECT_EQ(WakeUp::End::kWake, wake.waitWithMessages(kLong));
}

TEST(WakeUpWinTest, MessageFromAnotherThreadEndsAWaitUnderWay) {
  WakeUp wake;
  ASSERT_TRUE(wake.ok());
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  emptyQueue();
  const DWORD self = GetCurrentThreadId();
  std::thread other([self] { PostThreadMessageW(self, kMessage, 0, 0); });
  EXPECT_EQ(WakeUp::End::kMessage, wake.waitWithMessages(kLong));
  other.join();
  emptyQueue();
}

}  // namespace
}  // namespace orvane
