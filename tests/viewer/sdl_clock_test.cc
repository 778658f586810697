// The program's clock outlives the static destructors: a program ended by
// exit() (Xlib's handler of a fatal X error) while its fetcher runs still has
// that thread asking the time.
#include "viewer/sdl_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvane {

namespace {

Clock* asked = nullptr;

// Registered before the clock is first made, so it runs after the static
// destructors of everything made later, as the fetcher's last call can.
void askTheTimeAtExit() {
  if (asked) asked->ticks();
  std::_Exit(3);
}

TEST(SdlClockDeathTest, StillAnswersWhileExitRuns) {
  // A process of its own, where the clock is first made after the handler.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(askTheTimeAtExit);
        asked = &sdlClock();
        asked->ticks();
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace

}  // namespace orvane
