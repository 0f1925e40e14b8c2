// The saver on several monitors, over the real paced yielder on a fake clock and strands
// (fibers on Windows, threads elsewhere): each monitor's maze is its own (layout, colours,
// walk), the program's own maze draws what it draws alone, a seed replays every monitor, a
// maze removed mid-show lets go of its surface while the others go on, and a yielder without
// lanes adds none.

#include "host/monitor_mazes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "fake_frame_host.h"
#include "host/program.h"
#include "maze/uniform_random.h"
#include "pacing/paced_yielder.h"
#include "platform_strands.h"
#include "program_fixture.h"

namespace halvick::test {
namespace {

using namespace std::chrono_literals;

// A further monitor: its surface, and its screen's presents of what the surface was told to
// draw since the last one.
struct Monitor : ScreenPresenter {
  Monitor(FakeHost& clock, int width, int height) : host(clock) { window.SetPixels(width, height); }
  void Present() override {
    Presents.push_back(host.Clock);
    shown = window.Calls.size();
  }
  bool PresentPending() override { return window.Calls.size() != shown; }

  FakeHost& host;
  RecordingSurface window;
  std::vector<FrameHost::Duration> Presents;
  std::size_t shown = 0;
  Monitor& screen = *this;
};

// The program over the test binding, with the paced yielder on a fake clock, lanes on
// threads, and the program's generator seeded.
struct SaverOnMonitors {
  explicit SaverOnMonitors(std::uint64_t seed) : random(seed) {
    window.SetPixels(320, 240);
    window.OnPaint = [this] { program.Saver().Form_Paint(); };
  }
  TestPlatform platform;
  TestRegistry store;
  UniformRandom random;
  FakeHost host;
  PlatformStrands strands;
  PacedYielder yielder{host, &strands};
  Program program{{.Registry = store,
                   .Random = random,
                   .Yields = yielder,
                   .Version = platform.version,
                   .MessageBoxes = platform.messages,
                   .Instances = platform.host,
                   .Cursor = platform.host,
                   .Saver = platform.host,
                   .Passwords = platform.host,
                   .Time = platform.host,
                   .Control = platform.host}};
  RecordingSurface window;
  std::vector<std::unique_ptr<Monitor>> monitors;

  MonitorMaze* Add(int width, int height, std::function<void()> released = nullptr) {
    monitors.push_back(std::make_unique<Monitor>(host, width, height));
    Monitor& m = *monitors.back();
    MonitorMaze* maze = program.Mazes().Add(m.window, m.screen, std::move(released));
    if (maze) m.window.OnPaint = [maze] { maze->Form_Paint(); };
    return maze;
  }
  // Runs the saver until a close request after this much time on the clock.
  void RunFor(FrameHost::Duration time) {
    host.EventAfter = time;
    host.Event = [this] { program.Saver().RequestClose(); };
    program.Saver().Form_Activate();
  }
};

std::size_t Count(const RecordingSurface& window, SurfaceCall::Kind kind) {
  return static_cast<std::size_t>(
      std::count_if(window.Calls.begin(), window.Calls.end(),
                    [kind](const SurfaceCall& c) { return c.What == kind; }));
}

// The shorter of two recordings is where the longer began: the same maze, cut at another time.
void ExpectSameStart(const std::vector<SurfaceCall>& a, const std::vector<SurfaceCall>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  ASSERT_GT(n, 100u);
  for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(a[i], b[i]) << "call " << i;
}

TEST(MonitorMazesTest, EachMonitorShowsAMazeOfItsOwnAndTheFirstIsAsAlone) {
  SaverOnMonitors alone(11);
  alone.program.Saver().Form_Load(alone.window);
  alone.RunFor(8s);

  SaverOnMonitors three(11);
  three.program.Saver().Form_Load(three.window);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::thread::id> released;
  MonitorMaze* second =
      three.Add(240, 180, [&] { released.push_back(std::this_thread::get_id()); });
  MonitorMaze* third = three.Add(200, 300, [&] { released.push_back(std::this_thread::get_id()); });
  ASSERT_TRUE(second && third);
  EXPECT_EQ(three.program.Mazes().Count(), 2u);
  three.RunFor(8s);

  // The program ended every maze, each released on the caller's thread.
  EXPECT_TRUE(three.program.Ended());
  EXPECT_EQ(three.program.Mazes().Count(), 0u);
  EXPECT_EQ(released, (std::vector<std::thread::id>{caller, caller}));
  // The primary monitor's maze is the one it shows alone.
  ExpectSameStart(alone.window.Calls, three.window.Calls);
  // Each further monitor: laid out on its own size, walls drawn, its own walk shown.
  const RecordingSurface* windows[] = {&three.window, &three.monitors[0]->window,
                                       &three.monitors[1]->window};
  for (const RecordingSurface* w : windows) {
    EXPECT_GE(Count(*w, SurfaceCall::Kind::Refresh), 1u);
    EXPECT_GE(Count(*w, SurfaceCall::Kind::DrawBox), 10u);  // the solver's markers
  }
  EXPECT_FALSE(three.monitors[0]->screen.Presents.empty());
  EXPECT_FALSE(three.monitors[1]->screen.Presents.empty());
  // Random colours are drawn for each maze into its own copy of the settings.
  std::vector<double> firstBack;
  for (const RecordingSurface* w : windows) {
    const auto call = std::find_if(w->Calls.begin(), w->Calls.end(), [](const SurfaceCall& c) {
      return c.What == SurfaceCall::Kind::SetBackColor;
    });
    ASSERT_NE(call, w->Calls.end());
    firstBack.push_back(call->Args[0]);
  }
  EXPECT_NE(firstBack[0], firstBack[1]);
  EXPECT_NE(firstBack[1], firstBack[2]);
}

TEST(MonitorMazesTest, ASeedReplaysEveryMonitor) {
  std::vector<std::vector<SurfaceCall>> runs[3];
  const std::uint64_t seeds[] = {5, 5, 6};
  for (int run = 0; run < 3; ++run) {
    SaverOnMonitors saver(seeds[run]);
    saver.program.Saver().Form_Load(saver.window);
    ASSERT_TRUE(saver.Add(240, 180));
    ASSERT_TRUE(saver.Add(240, 180));
    // Another cut each time: the mazes do not depend on the timing.
    saver.RunFor(run == 0 ? 6s : 8s);
    for (auto& m : saver.monitors) runs[run].push_back(m->window.Calls);
  }
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(testing::Message() << "monitor " << i + 1);
    ExpectSameStart(runs[0][i], runs[1][i]);
    EXPECT_NE(runs[1][i], runs[2][i]);
  }
  // Two monitors of one size still show mazes of their own.
  EXPECT_NE(runs[1][0], runs[1][1]);
}

TEST(MonitorMazesTest, AMazeRemovedMidShowLetsGoOfItsSurfaceWhileTheOthersGoOn) {
  SaverOnMonitors saver(3);
  saver.program.Saver().Form_Load(saver.window);
  bool released = false;
  std::size_t callsAtRelease = 0;
  MonitorMaze* leaving = saver.Add(240, 180, [&] {
    released = true;
    callsAtRelease = saver.monitors[0]->window.Calls.size();
  });
  ASSERT_TRUE(leaving);
  ASSERT_TRUE(saver.Add(240, 180));
  // The first monitor goes at 6 s, during the walk; the program ends at 9 s.
  saver.host.EventAfter = 6s;
  saver.host.Event = [&] {
    saver.program.Mazes().Remove(*leaving);
    saver.host.EventAfter = 3s;
    saver.host.Event = [&] { saver.program.Saver().RequestClose(); };
  };
  const std::size_t staying = saver.monitors[1]->screen.Presents.size();
  saver.program.Saver().Form_Activate();
  EXPECT_TRUE(released);
  EXPECT_EQ(saver.monitors[0]->window.Calls.size(), callsAtRelease);
  const auto& later = saver.monitors[1]->screen.Presents;
  EXPECT_GT(later.size(), staying);
  // The other one went on to the end.
  EXPECT_TRUE(std::any_of(later.begin(), later.end(), [&](FrameHost::Duration t) {
    return t - std::chrono::seconds(1000) > 8s;
  }));
  EXPECT_EQ(saver.program.Mazes().Count(), 0u);
}

// A monitor resized mid-show: its maze is left and one of the new size follows.
TEST(MonitorMazesTest, AResizedMonitorGetsAMazeOfItsNewSize) {
  SaverOnMonitors saver(4);
  saver.program.Saver().Form_Load(saver.window);
  MonitorMaze* maze = saver.Add(240, 180);
  ASSERT_TRUE(maze);
  maze->Form_Resize();  // before its cycle runs: measured when it starts
  saver.host.EventAfter = 6s;
  saver.host.Event = [&] {
    EXPECT_EQ(maze->Engine().Layout().ScreenPixelsX, 240);
    saver.monitors[0]->window.SetPixels(300, 200);
    maze->Form_Resize();
    saver.host.EventAfter = 1s;
    saver.host.Event = [&] {
      EXPECT_EQ(maze->Engine().Layout().ScreenPixelsX, 300);
      EXPECT_EQ(maze->Engine().Layout().ScreenPixelsY, 200);
      EXPECT_EQ(maze->Engine().Phase(), kPhaseShow);  // a new maze, shown
      saver.program.Saver().RequestClose();
    };
  };
  saver.program.Saver().Form_Activate();
  EXPECT_TRUE(saver.program.Ended());
}

TEST(MonitorMazesTest, AYielderWithoutLanesAddsNone) {
  ProgramFixture f;
  RecordingSurface other;
  FakeHost host;
  FakeScreen screen(host);
  f.program.Saver().Form_Load(f.window);
  EXPECT_EQ(f.program.Mazes().Add(other, screen), nullptr);
  EXPECT_EQ(f.program.Mazes().Count(), 0u);
}

}  // namespace
}  // namespace halvick::test
