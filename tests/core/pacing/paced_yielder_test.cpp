// PacedYielder over a fake clock: how long pauses last, that the owed time carries from one
// short pause to the next, that waiting is done in the binding's wait (a bounded number of
// wake-ups and clock readings), that events are pumped during long work, that what is drawn
// is presented at most once per frame and soon, and how a busy spell is caught up.

#include "pacing/paced_yielder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "fake_frame_host.h"
#include "pacing/engine_yields.h"

namespace halvick::test {
namespace {

using namespace std::chrono_literals;
using Duration = FrameHost::Duration;

constexpr Duration kFrame = PacedYielder::kDefaultFrame;

// The paced yielder with each yield costing the engine's own work, and counted.
class CostedYielder : public PacedYielder {
 public:
  explicit CostedYielder(FakeHost& host) : PacedYielder(host), Host(host) {}
  void PauseYield() override {
    Host.Clock += YieldCost;
    ++PauseYields;
    if (OnPauseYield) OnPauseYield();
    PacedYielder::PauseYield();
  }
  void StepYield() override {
    Host.Clock += YieldCost;
    PacedYielder::StepYield();
  }

  FakeHost& Host;
  Duration YieldCost{};
  std::int64_t PauseYields = 0;
  std::function<void()> OnPauseYield;
};

struct PacerFixture {
  explicit PacerFixture(Duration frame = kFrame) : host(frame) {}
  FakeHost host;
  CostedYielder yielder{host};
  EngineYields engine{yielder};  // the engine's Pause, as the run cycle and the walk call it

  Duration Elapsed(const std::function<void()>& work) {
    const Duration start = host.Clock;
    work();
    return host.Clock - start;
  }
};

double Ms(Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A pause lasts its slices' time however fast the yields are, and many short pauses (the
// solver's tries) keep their pace: the time owed below a wait carries to the next pause.
// While something is drawn (the walk draws a marker after each try) a wait comes once the
// least wait (50 ms at 60 Hz) is owed; over a still picture once 100 ms is owed. So a pause ends at
// most that much early, and a timer's unit late. The wake-ups and clock readings stay few.
TEST(PacedYielderTest, PausesLastTheirSlicesWithFewWakeUps) {
  struct Case {
    const char* what;
    float count;
    int repeats;
    Duration yieldCost;
    bool draws;  // something is drawn after each pause
  };
  const Case cases[] = {
      {"the show pause, instant yields", 50000, 1, 0us, false},
      {"the show pause, 1 us yields", 50000, 1, 1us, false},
      {"the show pause, 25 us yields", 50000, 1, 25us, false},
      {"the rest pause", 20000, 1, 0us, false},
      {"1000 tries at delay 150, each drawing", 150, 1000, 0us, true},
      {"1000 tries at delay 150, 1 us yields", 150, 1000, 1us, true},
      {"1000 tries at delay 150 that draw nothing", 150, 1000, 0us, false},
      {"200000 tries at delay 0, each drawing", 0, 200000, 0us, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PacerFixture f;
    f.yielder.YieldCost = c.yieldCost;
    const Duration elapsed = f.Elapsed([&] {
      for (int i = 0; i < c.repeats; ++i) {
        f.engine.Pause(c.count);
        if (c.draws) f.host.Pending = true;
      }
    });
    const Duration expected = f.yielder.PauseYields * PacedYielder::kSlice;
    const Duration leastWait = c.draws ? PacedYielder::kLeastWait : PacedYielder::kQuietWait;
    EXPECT_GE(Ms(elapsed), Ms(expected - leastWait - 1ms));
    EXPECT_LE(Ms(elapsed), Ms(expected + 1ms + c.yieldCost));
    // No busy waiting: one wake-up per least wait's worth at most (and one per frame for a
    // present), one reading of the clock per millisecond's worth of slices and two per
    // wake-up.
    const std::int64_t mostWaits =
        expected / leastWait + static_cast<std::int64_t>(f.host.Presents.size()) + 2;
    EXPECT_LE(f.host.Waits, mostWaits);
    EXPECT_LE(f.host.Reads,
              f.yielder.PauseYields / PacedYielder::kSlicesPerCheck + 2 * f.host.Waits + 2);
    if (c.yieldCost < PacedYielder::kSlice) {
      EXPECT_GE(f.host.Waits, expected / leastWait / 2);  // the time is waited, not spun
    }
  }
}

// A spell of work that the pause did not count (a busy machine, a slow handler) is caught
// up by running slices back to back when the deadline is at most 100 ms behind; further
// behind, the deadline starts afresh and the pause is longer by the spell.
TEST(PacedYielderTest, CatchesUpAShortBusySpellAndStartsAfreshAfterALongOne) {
  struct Case {
    Duration spell;
    Duration expected;
  };
  const Case cases[] = {{50ms, 5000ms}, {60ms, 5000ms}, {1s, 6000ms}, {3s, 8000ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "spell " << Ms(c.spell) << " ms");
    PacerFixture f;
    f.yielder.OnPauseYield = [&] {
      if (f.yielder.PauseYields == 100000) f.host.Clock += c.spell;
    };
    const Duration elapsed = f.Elapsed([&] { f.engine.Pause(50000); });
    // Starting afresh also drops what was owed (under a wait's worth), and the pause may end
    // a wait's worth early.
    EXPECT_GE(Ms(elapsed), Ms(c.expected - 2 * PacedYielder::kQuietWait - 2ms));
    EXPECT_LE(Ms(elapsed), Ms(c.expected + 2ms));
  }
}

// Work before a pause (carving's step yields, a refresh's input pumps) is no part of it.
TEST(PacedYielderTest, WorkBeforeAPauseIsNoPartOfIt) {
  for (const bool carving : {true, false}) {
    SCOPED_TRACE(carving ? "carving" : "refresh");
    PacerFixture f;
    f.engine.Pause(50000);
    for (int i = 0; i < 5000; ++i) {  // 50 ms of work
      f.host.Clock += 10us;
      if (carving) {
        f.yielder.StepYield();
      } else {
        f.yielder.PumpInput();
      }
    }
    const double pause = Ms(f.Elapsed([&] { f.engine.Pause(50000); }));
    EXPECT_GE(pause, 5000 - Ms(PacedYielder::kQuietWait) - 1);
    EXPECT_LE(pause, 5001);
  }
}

// Carving: a step yield reads the clock once, and events are pumped once a millisecond,
// with what was drawn presented at most once a frame. A refresh's input pump presents
// nothing.
TEST(PacedYielderTest, PumpsDuringLongWork) {
  PacerFixture f;
  f.host.Pending = true;
  const int calls = 200000;  // 1 s of carving: 512 steps of about 10 ns per call
  for (int i = 0; i < calls; ++i) {
    f.host.Clock += 5us;
    f.host.Pending = true;
    f.yielder.StepYield();
  }
  EXPECT_EQ(f.host.Reads, calls);
  EXPECT_EQ(f.host.Waits, 0);
  EXPECT_GE(f.host.Pumps, 950);
  EXPECT_LE(f.host.Pumps, 1001);
  EXPECT_GE(f.host.Presents.size(), 55u);
  EXPECT_LE(f.host.Presents.size(), 61u);

  const std::int64_t pumps = f.host.Pumps;
  const std::size_t presents = f.host.Presents.size();
  for (int i = 0; i < 100000; ++i) {  // 1 s of a refresh
    f.host.Clock += 10us;
    EXPECT_TRUE(f.yielder.PumpInput());
  }
  EXPECT_GE(f.host.Pumps - pumps, 950);
  EXPECT_LE(f.host.Pumps - pumps, 1001);
  EXPECT_EQ(f.host.Presents.size(), presents);
}

// During the walk the solver draws after some of its tries (a move) and not after others (a
// look at a wall). What a pause drew is shown when the wait for its time ends: never before
// the time it was drawn for, at most the least wait and a timer's unit after, with the least
// wait (two frames, at least 50 ms) between presents, and no wake-up that shows nothing.
TEST(PacedYielderTest, PresentsWhatWasDrawnOnTimeOncePerLeastWait) {
  struct Case {
    const char* what;
    int drawEvery;  // tries per drawing
    Duration frame;
    Duration leastWait;
  };
  const Case cases[] = {
      {"every try draws", 1, kFrame, 50ms},
      {"every third try draws", 3, kFrame, 50ms},
      {"every tenth try draws", 10, kFrame, 50ms},
      {"every try draws, 144 Hz", 1, std::chrono::nanoseconds(6'944'444), 50ms},
      {"every try draws, 30 Hz", 1, 2 * kFrame, 4 * kFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PacerFixture f(c.frame);
    const Duration start = f.host.Clock;
    struct Drawing {
      std::size_t present;  // the present that shows it: the next one
      Duration due;         // the pauses' time when it was made
    };
    std::vector<Drawing> drawn;
    for (int i = 1; i <= 400; ++i) {  // 6 s of tries at delay 150
      f.engine.Pause(150);
      if (i % c.drawEvery == 0) {
        f.host.Pending = true;
        drawn.push_back(
            {f.host.Presents.size(), start + f.yielder.PauseYields * PacedYielder::kSlice});
      }
    }
    // Each wake-up of the walk shows something, but for one of the 100 ms waits that a
    // stretch of tries drawing nothing runs into.
    const Duration stretch = c.drawEvery * (1 + 4 * 150) * PacedYielder::kSlice;
    const std::int64_t quiet = stretch / PacedYielder::kQuietWait;
    EXPECT_LE(f.host.Waits - static_cast<std::int64_t>(f.host.Presents.size()),
              static_cast<std::int64_t>(drawn.size()) * quiet + 1);
    f.engine.Pause(50000);  // the next pause shows the last one
    const std::vector<Duration>& shown = f.host.Presents;
    ASSERT_FALSE(shown.empty());
    for (std::size_t i = 1; i < shown.size(); ++i) {
      EXPECT_GE(shown[i] - shown[i - 1], c.leastWait) << "present " << i;
    }
    for (const Drawing& d : drawn) {
      ASSERT_LT(d.present, shown.size());
      EXPECT_GE(shown[d.present], d.due);
      EXPECT_LE(Ms(shown[d.present] - d.due), Ms(c.leastWait + 2ms));
    }
  }
}

// The end of the program from a handler in the wait (one flag, set once) ends the wait at
// once and the engine's pause with it; every later yield returns without reading the clock
// or waiting.
TEST(PacedYielderTest, TheEndLeavesTheWaitThePauseAndLaterYields) {
  PacerFixture f;
  f.host.EventAfter = 1234ms;
  f.host.Event = [&] { f.yielder.End(); };
  const Duration elapsed = f.Elapsed([&] { EXPECT_FALSE(f.engine.Pause(50000)); });
  EXPECT_NEAR(Ms(elapsed), 1234, 1);
  EXPECT_TRUE(f.engine.Ended());
  EXPECT_TRUE(f.engine.Interrupted());
  const std::int64_t reads = f.host.Reads, waits = f.host.Waits, pumps = f.host.Pumps;
  for (int i = 0; i < 100000; ++i) {
    f.yielder.PauseYield();
    f.yielder.StepYield();
  }
  EXPECT_FALSE(f.yielder.PumpInput());
  EXPECT_FALSE(f.yielder.Wait(1s));
  EXPECT_EQ(f.host.Reads, reads);
  EXPECT_EQ(f.host.Waits, waits);
  EXPECT_EQ(f.host.Pumps, pumps);
}

// Yields from a handler that runs inside a wait (a modal loop of the platform's) do not
// start a wait of their own.
TEST(PacedYielderTest, YieldsInsideAWaitReturnAtOnce) {
  PacerFixture f;
  std::int64_t waitsInside = -1;
  f.host.EventAfter = 10ms;
  f.host.Event = [&] {
    const std::int64_t before = f.host.Waits;
    for (int i = 0; i < 200000; ++i) f.yielder.PauseYield();
    f.yielder.StepYield();
    waitsInside = f.host.Waits - before;
  };
  const double pause = Ms(f.Elapsed([&] { f.engine.Pause(50000); }));
  EXPECT_GE(pause, 5000 - Ms(PacedYielder::kQuietWait) - 1);
  EXPECT_LE(pause, 5001);
  EXPECT_EQ(waitsInside, 0);
}

// A wait for something outside the engine lasts its time and shows what was drawn.
TEST(PacedYielderTest, AWaitOfItsOwnLastsItsTimeAndPresents) {
  PacerFixture f;
  f.host.Pending = true;
  EXPECT_NEAR(Ms(f.Elapsed([&] { EXPECT_TRUE(f.yielder.Wait(200ms)); })), 200, 1);
  EXPECT_EQ(f.host.Presents.size(), 1u);
  EXPECT_LE(f.host.Waits, 2);
}

}  // namespace
}  // namespace halvick::test
