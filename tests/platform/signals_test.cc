// The desktop's signals: each quit signal is noted and wakes the loop's pipe,
// the process goes on; SIGPIPE is ignored.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "platform/wake.h"

namespace orvane {

namespace {

bool readable(const WakeUp& w) {
  pollfd p = {static_cast<int>(w.descriptor()), POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(SignalsTest, QuitSignalsAreNotedAndWakeTheLoopAndSigpipeIsIgnored) {
  setUpSignals();
  WakeUp wake;
  ASSERT_TRUE(wake.ok());
  wakeOnQuit(&wake);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    clearQuitRequest();
    ASSERT_FALSE(quitRequested());
    ASSERT_FALSE(readable(wake));
    raise(sig);
    EXPECT_TRUE(quitRequested());
    EXPECT_TRUE(readable(wake));
    wake.drain();
  }
  wakeOnQuit(nullptr);
  clearQuitRequest();
  raise(SIGPIPE);  // ends the test program if it is not ignored
  EXPECT_FALSE(quitRequested());
  // A write to a pipe whose reader has gone fails with EPIPE instead.
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);
  EXPECT_EQ(write(p[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(p[1]);
}

}  // namespace

}  // namespace orvane
