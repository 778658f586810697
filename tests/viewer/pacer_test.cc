// The frame loop's timing and its frames left out, over times the test gives.
#include "viewer/pacer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

namespace {

// The loop's decisions as runFrame makes them, from the time `now` on,
// waiting as the pacer says: the times of the frames drawn and of those left
// out, and the longest time between two looks at events.
struct Loop {
  Loop(int settle, uint32_t start) : pacer(settle), now(start) {}

  FramePacer pacer;
  uint32_t now;
  std::vector<uint32_t> drawn, skipped;
  uint32_t longestGap = 0;

  // Runs for `ms`; `at` is called at each look with the time and may report
  // a change (FramePacer::changed) or a status text.
  template <class At>
  void run(uint32_t ms, At at) {
    const uint32_t end = now + ms;
    uint32_t last = now;
    while (static_cast<int32_t>(end - now) > 0) {
      bool status = false;
      at(now, pacer, status);
      if (pacer.due(now)) {
        const bool draw = pacer.mustDraw(status);
        (draw ? drawn : skipped).push_back(now);
        pacer.frameDone(now, draw, status);
      }
      const uint32_t wait = pacer.wait(now);
      now += wait ? wait : 1;  // a frame's drawing takes a little time
      longestGap = std::max(longestGap, now - last);
      last = now;
    }
  }
};

auto nothing = [](uint32_t, FramePacer&, bool&) {};

std::vector<uint32_t> steps(const std::vector<uint32_t>& t) {
  std::vector<uint32_t> d;
  for (std::size_t i = 1; i < t.size(); ++i) d.push_back(t[i] - t[i - 1]);
  return d;
}

TEST(FramePacerTest, FramesEvery100MsLooksEverySliceThenNothingOnceTheFadeHasSettled) {
  Loop loop(5, 1000);
  loop.run(1000, nothing);
  // The first frame at once, then one every period until five have been drawn.
  EXPECT_EQ(loop.drawn, (std::vector<uint32_t>{1000, 1100, 1200, 1300, 1400}));
  EXPECT_EQ(loop.skipped.size(), 5u);  // due, left out
  EXPECT_EQ(steps(loop.skipped), std::vector<uint32_t>(4, FramePacer::kFramePeriod));
  EXPECT_LE(loop.longestGap, FramePacer::kSlice);
  EXPECT_TRUE(loop.pacer.idle());
  loop.pacer.changed();
  EXPECT_FALSE(loop.pacer.idle());
}

TEST(FramePacerTest, AChangeIsDrawnAtOnceAndThePeriodCountsFromIt) {
  const struct {
    const char* name;
    uint32_t at;  // when the change comes
  } cases[] = {{"while the fade runs", 1234}, {"after it has settled", 1777}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loop loop(3, 1000);
    bool told = false;
    loop.run(1000, [&](uint32_t now, FramePacer& p, bool&) {
      if (!told && now >= c.at) {
        told = true;
        p.changed();
      }
    });
    ASSERT_TRUE(told);
    // Drawn within one slice of the change, then three frames of fade from there.
    std::vector<uint32_t> after;
    for (uint32_t t : loop.drawn)
      if (t >= c.at) after.push_back(t);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_LE(after[0] - c.at, FramePacer::kSlice);
    EXPECT_EQ(steps(after), std::vector<uint32_t>(2, FramePacer::kFramePeriod));
  }
}

TEST(FramePacerTest, AStatusTextKeepsFramesComingAndTheFadeRunsOnAfterIt) {
  Loop loop(2, 0);
  bool idleWhileShown = false;
  loop.run(2000, [&](uint32_t now, FramePacer& p, bool& status) {
    status = now < 1000;
    idleWhileShown = idleWhileShown || (now > 0 && now < 1000 && p.idle());
  });
  EXPECT_FALSE(idleWhileShown);
  EXPECT_TRUE(loop.pacer.idle());
  // Every frame while it shows (0 to 900), then two more to blend it away.
  std::vector<uint32_t> want;
  for (uint32_t t = 0; t <= 1100; t += 100) want.push_back(t);
  EXPECT_EQ(loop.drawn, want);
}

TEST(FramePacerTest, TicksThatWrapAround) {
  Loop loop(2, 0xffffffffu - 150);
  loop.run(500, nothing);
  EXPECT_EQ(loop.drawn, (std::vector<uint32_t>{0xffffffffu - 150, 0xffffffffu - 50}));
  EXPECT_EQ(loop.skipped.size(), 3u);
}

}  // namespace

}  // namespace orvane
