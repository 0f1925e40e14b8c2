// Several mazes on one paced yielder over a fake clock, each further one on a lane of its own
// (fibers on Windows, threads that pass a baton elsewhere): every lane's pauses last their
// time as the caller's do, the wake-ups of two walks are at most about twice those of one,
// events are handled every millisecond while a lane carves, each screen is presented on its
// own time, the end leaves every lane, and lanes come and go from handlers.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fake_frame_host.h"
#include "pacing/engine_yields.h"
#include "pacing/paced_yielder.h"
#include "platform_strands.h"

namespace halvick::test {
namespace {

using namespace std::chrono_literals;
using Duration = FrameHost::Duration;

double Ms(Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A lane's work: what its run cycle would do, over its own engine yields, with the time at
// which it returned.
struct LaneWork {
  explicit LaneWork(FakeHost& host) : screen(host) {}
  FakeScreen screen;
  std::unique_ptr<EngineYields> yields;
  Duration returnedAt{};
  bool returned = false;
  bool finished = false;  // its finished handler ran
};

struct LanesFixture {
  FakeHost host;
  PlatformStrands strands;
  PacedYielder yielder{host, &strands};
  EngineYields engine{yielder};  // the caller's own cycle
  std::vector<std::unique_ptr<LaneWork>> lanes;
  Duration start = host.Clock;

  // Starts a lane that runs work with its own engine yields.
  LaneWork& Start(std::function<void(LaneWork&)> work) {
    lanes.push_back(std::make_unique<LaneWork>(host));
    LaneWork& lane = *lanes.back();
    lane.yields = std::make_unique<EngineYields>(yielder);
    EXPECT_TRUE(yielder.StartLane(
        [this, &lane, work = std::move(work)] {
          work(lane);
          lane.returnedAt = host.Clock - start;
          lane.returned = true;
        },
        lane.screen, [&lane] { lane.finished = true; }));
    return lane;
  }
  // The caller's cycle goes on (in pauses of delay 150, drawing nothing) until every lane
  // has returned.
  void RunUntilLanesReturn() {
    while (yielder.Lanes() > 0 && engine.Pause(150)) {
    }
  }
};

// The show pause, the rest pause and a walk's tries each last their time on a lane as on the
// caller's own cycle, side by side, and what a walk draws is shown on its screen when the
// wait for its time ends, never before, with a least wait between two presents.
TEST(LanesTest, EveryLanesPausesLastTheirTime) {
  LanesFixture f;
  LaneWork& show = f.Start([](LaneWork& l) { l.yields->Pause(50000); });
  LaneWork& rest = f.Start([](LaneWork& l) { l.yields->Pause(20000); });
  std::vector<std::pair<std::size_t, Duration>> drawn;  // the present due to show it, when
  LaneWork& walk = f.Start([&f, &drawn](LaneWork& l) {
    for (int i = 1; i <= 400; ++i) {  // 6 s of tries at delay 150, each drawing
      l.yields->Pause(150);
      l.screen.Pending = true;
      drawn.emplace_back(l.screen.Presents.size(), i * (1 + 4 * 150) * PacedYielder::kSlice);
    }
    l.yields->Pause(20000);  // shows the last one
    (void)f;
  });
  const double own = Ms([&] {
    const Duration begin = f.host.Clock;
    f.engine.Pause(50000);
    return f.host.Clock - begin;
  }());
  f.RunUntilLanesReturn();

  const double quiet = Ms(PacedYielder::kQuietWait);
  EXPECT_GE(own, 5000 - quiet - 1);
  EXPECT_LE(own, 5002);
  const struct {
    const char* what;
    const LaneWork& lane;
    double expected;
  } cases[] = {{"show", show, 5000.05}, {"rest", rest, 2000.05}, {"walk", walk, 8010.05}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.lane.returned);
    EXPECT_TRUE(c.lane.finished);
    EXPECT_GE(Ms(c.lane.returnedAt), c.expected - quiet - 1);
    EXPECT_LE(Ms(c.lane.returnedAt), c.expected + 2);
  }
  const std::vector<Duration>& shown = walk.screen.Presents;
  ASSERT_FALSE(shown.empty());
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GE(shown[i] - shown[i - 1], PacedYielder::kLeastWait) << "present " << i;
  }
  for (const auto& [present, due] : drawn) {
    ASSERT_LT(present, shown.size());
    EXPECT_GE(shown[present] - f.start, due);
    EXPECT_LE(Ms(shown[present] - f.start - due), Ms(PacedYielder::kLeastWait + 2ms));
  }
  EXPECT_EQ(f.yielder.Lanes(), 0u);
}

// Two walks side by side wake the thread at most about twice as often as one, and read the
// clock about twice as often: the measure of their cost where yields cost nothing.
TEST(LanesTest, TwoWalksCostAboutTwiceOne) {
  auto walk = [](EngineYields& yields, bool& pending) {
    for (int i = 0; i < 1000; ++i) {  // 15 s of tries at delay 150, each drawing
      yields.Pause(150);
      pending = true;
    }
  };
  LanesFixture one;
  walk(one.engine, one.host.Pending);

  LanesFixture two;
  LaneWork& lane = two.Start([&](LaneWork& l) { walk(*l.yields, l.screen.Pending); });
  walk(two.engine, two.host.Pending);
  two.RunUntilLanesReturn();
  ASSERT_TRUE(lane.returned);

  SCOPED_TRACE(testing::Message() << "one: " << one.host.Waits << " waits, " << one.host.Reads
                                  << " reads; two: " << two.host.Waits << " waits, "
                                  << two.host.Reads << " reads");
  EXPECT_GE(one.host.Waits, 200);  // waited, not spun
  EXPECT_LE(two.host.Waits, 2 * one.host.Waits + 4);
  EXPECT_LE(two.host.Reads, 2 * one.host.Reads + 2 * two.host.Waits);
  EXPECT_LE(two.host.Pumps, 2 * one.host.Pumps + 4);
  // Both screens were shown as often as one alone.
  const auto presents = static_cast<std::int64_t>(one.host.Presents.size());
  EXPECT_GE(static_cast<std::int64_t>(two.host.Presents.size()), presents - 2);
  EXPECT_GE(static_cast<std::int64_t>(lane.screen.Presents.size()), presents - 2);
}

// Each screen's presents follow its own walk at its own refresh rate: two fast walks (delay
// 30, a move every other try: 165 moves a second), the caller's on a screen of 60 Hz (the
// host's frame: about 2.8 moves a frame) and a lane's on one of 144 Hz (about 1.2), each shown
// at most once per its frame, every frame at 60 Hz and about two moves a present at 144 Hz.
TEST(LanesTest, EachScreenFollowsItsWalkAtItsOwnRefreshRate) {
  LanesFixture f;
  const Duration fast = std::chrono::nanoseconds(6'944'444);
  std::int64_t laneMoves = 0, ownMoves = 0;
  auto walk = [](EngineYields& yields, bool& pending, std::int64_t& moves) {
    for (int i = 1; i <= 4000; ++i) {  // 12 s of tries
      yields.Pause(30);
      if (i % 2 == 0) {
        pending = true;
        yields.MarkerMoved();
        ++moves;
      }
    }
  };
  LaneWork& lane = f.Start([&](LaneWork& l) { walk(*l.yields, l.screen.Pending, laneMoves); });
  lane.screen.FrameLength = fast;
  walk(f.engine, f.host.Pending, ownMoves);
  f.RunUntilLanesReturn();
  ASSERT_TRUE(lane.returned);

  const struct {
    const char* what;
    const std::vector<Duration>& presents;
    Duration frame;
    std::int64_t moves;
    double mostMoves;
  } screens[] = {
      {"60 Hz, the caller's", f.host.Presents, PacedYielder::kDefaultFrame, ownMoves, 3.0},
      {"144 Hz, a lane's", lane.screen.Presents, fast, laneMoves, 2.0}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.what);
    ASSERT_GT(s.presents.size(), 100u);
    for (std::size_t i = 1; i < s.presents.size(); ++i) {
      EXPECT_GE(s.presents[i] - s.presents[i - 1], s.frame) << "present " << i;
    }
    EXPECT_LE(static_cast<double>(s.moves) / static_cast<double>(s.presents.size()), s.mostMoves);
  }
}

// While a lane carves (step yields, no pauses) and the caller's cycle waits in the show
// pause, the events are handled about every millisecond and the caller's pause keeps its
// time; and while the caller carves, a lane's pause keeps its time.
TEST(LanesTest, CarvingOnOneCycleLetsEventsAndTheOthersPausesThrough) {
  for (const bool laneCarves : {true, false}) {
    SCOPED_TRACE(laneCarves ? "a lane carves" : "the caller carves");
    LanesFixture f;
    auto carve = [&f](EngineYields& yields) {
      // 1 s of carving: calls of the binding's step yield 5 us apart.
      for (int i = 0; i < 200000 * static_cast<int>(PacedYielder::kStepInterval); ++i) {
        if (yields.StepsLeft() == 1) f.host.Clock += 5us;
        yields.StepYield();
      }
    };
    Duration pumpsSpan{};
    std::int64_t pumpsDuring = 0;
    LaneWork& lane = f.Start([&](LaneWork& l) {
      if (!laneCarves) {
        l.yields->Pause(50000);
        return;
      }
      const std::int64_t pumps = f.host.Pumps;
      const Duration begin = f.host.Clock;
      carve(*l.yields);
      pumpsDuring = f.host.Pumps - pumps;
      pumpsSpan = f.host.Clock - begin;
    });
    const Duration begin = f.host.Clock;
    if (laneCarves) {
      f.engine.Pause(50000);
    } else {
      const std::int64_t pumps = f.host.Pumps;
      carve(f.engine);
      pumpsDuring = f.host.Pumps - pumps;
      pumpsSpan = f.host.Clock - begin;
    }
    const Duration own = f.host.Clock - begin;
    f.RunUntilLanesReturn();
    ASSERT_TRUE(lane.returned);
    EXPECT_GE(Ms(pumpsSpan), 1000);
    EXPECT_GE(pumpsDuring, static_cast<std::int64_t>(Ms(pumpsSpan)) * 9 / 10);
    EXPECT_LE(pumpsDuring, 2 * static_cast<std::int64_t>(Ms(pumpsSpan)) + 2);
    const double pause = Ms(laneCarves ? own : lane.returnedAt);
    EXPECT_GE(pause, 5000 - Ms(PacedYielder::kQuietWait) - 1);
    EXPECT_LE(pause, 5002);
  }
}

// The end from a handler in a wait leaves the caller's pause and every lane's at once: each
// lane returns within its next turn, FinishLanes runs them to their end with their finished
// handlers, on the caller's thread, and no lane can start after it.
TEST(LanesTest, TheEndLeavesEveryLane) {
  LanesFixture f;
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::thread::id> handlerThreads;
  for (int i = 0; i < 3; ++i) {
    LaneWork& lane = f.Start([](LaneWork& l) {
      while (l.yields->Pause(50000)) {
      }
    });
    (void)lane;
  }
  f.host.EventAfter = 1234ms;
  f.host.Event = [&] {
    handlerThreads.push_back(std::this_thread::get_id());
    f.yielder.End();
  };
  EXPECT_FALSE(f.engine.Pause(50000));
  EXPECT_NEAR(Ms(f.host.Clock - f.start), 1234, 1);
  const std::int64_t waits = f.host.Waits;
  f.yielder.FinishLanes();
  EXPECT_EQ(f.yielder.Lanes(), 0u);
  EXPECT_EQ(f.host.Waits, waits);
  for (const auto& lane : f.lanes) {
    EXPECT_TRUE(lane->returned);
    EXPECT_TRUE(lane->finished);
    EXPECT_NEAR(Ms(lane->returnedAt), 1234, 1);
  }
  ASSERT_EQ(handlerThreads.size(), 1u);
  EXPECT_EQ(handlerThreads[0], caller);
  FakeScreen screen(f.host);
  EXPECT_FALSE(f.yielder.StartLane([] {}, screen, nullptr));
}

// A lane started from a handler (a monitor plugged in) takes its turns from the next pass;
// a lane whose work returns is taken away and its finished handler runs on the caller's
// thread, after its body, while the others go on.
TEST(LanesTest, LanesComeAndGoWhileTheCycleRuns) {
  LanesFixture f;
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::string> order;
  std::thread::id finishedOn;
  FakeScreen screen(f.host);
  f.host.EventAfter = 100ms;
  f.host.Event = [&] {
    EXPECT_TRUE(f.yielder.StartLane(
        [&] {
          order.push_back("plugged-in body");
          EngineYields yields(f.yielder);
          yields.Pause(1000);  // 100 ms
          order.push_back("plugged-in returns");
        },
        screen,
        [&] {
          order.push_back("plugged-in finished");
          finishedOn = std::this_thread::get_id();
        }));
  };
  LaneWork& lasting = f.Start([](LaneWork& l) { l.yields->Pause(50000); });
  f.engine.Pause(20000);  // 2 s
  EXPECT_EQ(order, (std::vector<std::string>{"plugged-in body", "plugged-in returns",
                                             "plugged-in finished"}));
  EXPECT_EQ(finishedOn, caller);
  EXPECT_FALSE(lasting.returned);
  EXPECT_EQ(f.yielder.Lanes(), 1u);
  f.RunUntilLanesReturn();
  EXPECT_NEAR(Ms(lasting.returnedAt), 5000, Ms(PacedYielder::kQuietWait) + 2);
}

// An exception in a lane ends the program and leaves the caller's yield; no strands, or
// none to be had, start no lane.
TEST(LanesTest, AFaultInALaneReachesTheCallerAndNoStrandsNoLane) {
  {
    LanesFixture f;
    f.Start([](LaneWork& l) {
      l.yields->Pause(1000);
      throw std::runtime_error("lane fault");
    });
    EXPECT_THROW(f.engine.Pause(50000), std::runtime_error);
    EXPECT_TRUE(f.yielder.Ended());
    f.yielder.FinishLanes();
    EXPECT_EQ(f.yielder.Lanes(), 0u);
  }
  class NoStrands : public StrandHost {
   public:
    std::unique_ptr<Strand> Create(std::function<void()>) override { return nullptr; }
    void Resume(Strand&) override {}
    void Suspend() override {}
  } none;
  FakeHost host;
  FakeScreen screen(host);
  PacedYielder without(host);
  PacedYielder refusing(host, &none);
  for (PacedYielder* yielder : {&without, &refusing}) {
    bool ran = false;
    EXPECT_FALSE(yielder->StartLane([&] { ran = true; }, screen, nullptr));
    EngineYields engine(*yielder);
    engine.Pause(1000);
    EXPECT_FALSE(ran);
    EXPECT_EQ(yielder->Lanes(), 0u);
  }
}

}  // namespace
}  // namespace halvick::test
