// The frame loop's timing, the fade's pace and the frames left out, over
// times the test gives.
#include "viewer/pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

namespace {

// The loop's decisions as runFrame makes them, from the time `now` on,
// waiting as the pacer says: the frames drawn (time, blends owed), and the
// longest time between two looks at events. `at` is called at each look
// with the time; it may report a new picture or a change to the pacer and
// sets the text the frame would show over the picture.
struct Loop {
  struct Drawn {
    uint32_t at;
    int blends;
  };

  Loop(int settle, uint32_t start) : pacer(settle), now(start) {}

  FramePacer pacer;
  uint32_t now;
  std::vector<Drawn> drawn;
  int looks = 0;  // due frames, drawn or not
  std::string shown;
  uint32_t longestGap = 0;

  template <class At>
  void run(uint32_t ms, At at) {
    const uint32_t end = now + ms;
    uint32_t last = now;
    while (static_cast<int32_t>(end - now) > 0) {
      std::string text;
      at(now, pacer, text);
      if (pacer.due(now)) {
        ++looks;
        const int blends = pacer.blendsDue(now);
        const bool draw = blends > 0 || pacer.asked() || text != shown;
        if (draw) {
          drawn.push_back({now, blends});
          shown = text;
        }
        pacer.frameDone(now, draw ? blends : 0, !text.empty(), text == "PAUSE");
      }
      const uint32_t wait = pacer.wait(now);
      now += wait ? wait : 1;  // a frame's drawing takes a little time
      longestGap = std::max(longestGap, now - last);
      last = now;
    }
  }

  std::vector<uint32_t> times() const {
    std::vector<uint32_t> t;
    for (const Drawn& d : drawn) t.push_back(d.at);
    return t;
  }
  // How many blends the screen has had of the fade by time `t`.
  int blendsBy(uint32_t t) const {
    int n = 0;
    for (const Drawn& d : drawn)
      if (static_cast<int32_t>(t - d.at) >= 0) n += d.blends;
    return n;
  }
};

auto nothing = [](uint32_t, FramePacer&, std::string&) {};

TEST(FramePacerTest, ANewPictureFadesInOneBlendEach100MsThenNothingIsDrawn) {
  Loop loop(5, 1000);
  loop.run(100, nothing);  // the first frame, before any picture: nothing to blend
  ASSERT_EQ(loop.drawn.size(), 1u);
  EXPECT_EQ(loop.drawn[0].blends, 0);
  EXPECT_TRUE(loop.pacer.idle());
  bool told = false;
  loop.run(1000, [&](uint32_t now, FramePacer& p, std::string&) {
    if (!told) p.newPicture(now), told = true;
  });
  EXPECT_EQ(loop.times(), (std::vector<uint32_t>{1000, 1100, 1200, 1300, 1400, 1500}));
  for (std::size_t i = 1; i < loop.drawn.size(); ++i) EXPECT_EQ(loop.drawn[i].blends, 1);
  EXPECT_EQ(loop.looks, 6 + 5);  // then a look each period, nothing drawn
  EXPECT_LE(loop.longestGap, FramePacer::kSlice);
  EXPECT_TRUE(loop.pacer.idle());
}

// Keys draw frames at once, but the screen has had as many blends at any
// moment as without them.
TEST(FramePacerTest, KeysDrawAtOnceWithoutSpeedingTheFadeUp) {
  const struct {
    const char* name;
    std::vector<uint32_t> keys;  // ms after the new picture
  } cases[] = {
      {"six keys right after the picture", {10, 30, 50, 70, 90, 110}},
      {"a key every 7 ms",
       [] {
         std::vector<uint32_t> k;
         for (uint32_t t = 3; t < 2000; t += 7) k.push_back(t);
         return k;
       }()},
      {"keys on the period's edges", {99, 100, 101, 199, 200, 201}},
  };
  auto fade = [](const std::vector<uint32_t>& keys, std::vector<uint32_t>* keyFrames) {
    Loop loop(20, 5000);
    std::size_t k = 0;
    bool started = false;
    loop.run(3000, [&](uint32_t now, FramePacer& p, std::string&) {
      if (!started) p.newPicture(now), started = true;
      if (k < keys.size() && now - 5000 >= keys[k]) {
        p.changed();
        if (keyFrames) keyFrames->push_back(now);
        ++k;
      }
    });
    return loop;
  };
  const Loop alone = fade({}, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> keyFrames;
    const Loop keyed = fade(c.keys, &keyFrames);
    for (uint32_t t = 5000; t < 8000; ++t) {
      ASSERT_EQ(keyed.blendsBy(t), alone.blendsBy(t)) << "at " << t;
      ASSERT_EQ(alone.blendsBy(t), std::min(20, 1 + int(t - 5000) / 100)) << "at " << t;
    }
    // Each key had its frame within a slice.
    const std::vector<uint32_t> drawn = keyed.times();
    for (uint32_t at : keyFrames)
      EXPECT_TRUE(std::find(drawn.begin(), drawn.end(), at) != drawn.end()) << at;
  }
}

// A text over the picture is looked at every period and drawn only when it
// changes; once it has gone nothing more is due.
TEST(FramePacerTest, ATextIsLookedAtEachPeriodAndDrawnOnlyWhenItChanges) {
  Loop loop(3, 0);
  loop.run(1, nothing);
  loop.run(3000, [&](uint32_t now, FramePacer&, std::string& text) {
    if (now < 1000)
      text = "PAUSE";
    else if (now < 1500)
      text = now < 1250 ? "9 Sec/Pic" : "8 Sec/Pic";
  });
  // Idle, the loop looks every period (where nothing wakes it).
  EXPECT_EQ(loop.times(), (std::vector<uint32_t>{0, 100, 1000, 1300, 1500}));
  EXPECT_EQ(loop.looks, 1 + 30);  // 0, then 100 to 3000
  EXPECT_TRUE(loop.pacer.idle());

  // Where something wakes the loop, it looks seldom once idle or while a
  // lasting text shows, and at once when woken.
  loop.pacer.setIdleLook(1000);
  loop.run(1, nothing);
  const int looks = loop.looks;
  uint32_t woken = 0;
  int looksBefore = 0;
  loop.run(2500, [&](uint32_t now, FramePacer& p, std::string& text) {
    if (now >= 4321 && !woken) p.look(), woken = now, looksBefore = loop.looks - looks;
    if (woken) text = "LOADING";
  });
  EXPECT_EQ(loop.drawn.back().at, woken);
  EXPECT_LE(looksBefore, 2);

  // A lasting text: drawn once, then looked at once each idle period.
  const int looksPaused = loop.looks;
  const std::size_t drawnPaused = loop.drawn.size();
  loop.run(3000, [&](uint32_t, FramePacer&, std::string& text) { text = "PAUSE"; });
  EXPECT_EQ(loop.drawn.size(), drawnPaused + 1);
  EXPECT_LE(loop.looks - looksPaused, 5);
}

// A text that shows during the fade: the looks and the blends keep their own
// times.
TEST(FramePacerTest, ATextDuringTheFadeKeepsItsPace) {
  Loop loop(4, 0);
  uint32_t start = 0;
  loop.run(1000, [&](uint32_t now, FramePacer& p, std::string& text) {
    if (!start && now >= 50) p.newPicture(start = now);
    text = "LOADING";
  });
  EXPECT_EQ(loop.blendsBy(999), 4);
  for (uint32_t t = start; t < 1000; ++t)
    ASSERT_EQ(loop.blendsBy(t), std::min(4, 1 + int(t - start) / 100)) << t;
}

TEST(FramePacerTest, TicksThatWrapAround) {
  Loop loop(2, 0xffffffffu - 150);
  bool started = false;
  loop.run(500, [&](uint32_t now, FramePacer& p, std::string&) {
    if (!started) p.newPicture(now), started = true;
  });
  EXPECT_EQ(loop.times(), (std::vector<uint32_t>{0xffffffffu - 150, 0xffffffffu - 50}));
  EXPECT_EQ(loop.blendsBy(0xffffffffu - 50), 2);
  EXPECT_TRUE(loop.pacer.idle());
}

}  // namespace

}  // namespace orvane
