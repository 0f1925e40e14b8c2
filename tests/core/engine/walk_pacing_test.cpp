// The run cycle over the paced yielder and a fake clock, as a binding runs it: the walk's
// presents follow its pace at every delay and refresh rate, two moves each at most, while its
// pauses keep at least their time, and each new maze is shown as soon as it is drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <vector>

#include "engine/maze.h"
#include "fake_frame_host.h"
#include "pacing/paced_yielder.h"
#include "test_binding.h"

namespace halvick::test {
namespace {

using namespace std::chrono_literals;
using Duration = FrameHost::Duration;

double Ms(Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

Duration FrameOf(int hertz) { return Duration(1'000'000'000 / hertz); }

constexpr Color kAhead = 0x00FF00;
constexpr Color kBack = 0x0000FF;

// A binding over the fake clock: the surface marks what it draws as waiting to be shown and
// counts the marker's moves (one box for a move ahead, two for a step back), and every present
// is recorded with the phase of the cycle and the moves it showed.
struct WalkFixture {
  struct Present {
    Duration at;
    std::int16_t phase;
    double moves;
  };

  class Screen : public NullSurface {
   public:
    explicit Screen(WalkFixture& f) : f_(f) {}
    void DrawLine(float, float, float, float, Color) override { f_.host.Pending = true; }
    void DrawBox(float, float, float, float, Color color) override {
      f_.host.Pending = true;
      if (f_.maze.Phase() != kPhaseSolve) return;
      if (color == kAhead) f_.moves += 1;
      if (color == kBack) f_.moves += 0.5;
    }
    void Refresh() override {
      f_.host.Pending = true;
      f_.maze.DrawMaze(*this);
      f_.drawn.push_back(f_.host.Clock);
    }

   private:
    WalkFixture& f_;
  };

  class Host : public FakeHost {
   public:
    Host(WalkFixture& f, Duration frame) : FakeHost(frame), f_(f) {}
    void Present() override {
      f_.presents.push_back({Clock, f_.maze.Phase(), f_.moves});
      f_.moves = 0;
      FakeHost::Present();
    }
    void WaitForEvents(Duration timeout) override {
      FakeHost::WaitForEvents(timeout);
      // The program ends in the rest pause after the last maze.
      if (f_.maze.Phase() == kPhaseRest && f_.walkEnds.size() == std::size_t(f_.mazes)) {
        f_.yielder.End();
      }
    }

   private:
    WalkFixture& f_;
  };

  // Pause yields counted, for the time the walk's pauses are worth.
  class Yields : public PacedYielder {
   public:
    Yields(WalkFixture& f, FrameHost& host) : PacedYielder(host), f_(f) {}
    // The walk's start and end are the times of its first pause yield and of the rest
    // pause's first one.
    void PauseYield() override {
      const std::int16_t phase = f_.maze.Phase();
      if (phase != phase_ && phase == kPhaseShow) f_.showStarts.push_back(f_.host.Clock);
      if (phase != phase_ && phase == kPhaseRest) f_.walkEnds.push_back(f_.host.Clock);
      phase_ = phase;
      if (phase == kPhaseShow || phase == kPhaseSolve) ++f_.walkYields;
      PacedYielder::PauseYield();
    }
    // Carving takes time, and as the case says something is drawn meanwhile by a handler:
    // at its first step yield (the window's first exposure) or at every one.
    void StepYield() override {
      if (f_.carving != Carving::kQuick) {
        f_.host.Clock += 100us;
        if (f_.carving == Carving::kDrawnAtEveryStep || !f_.exposed) f_.host.Pending = true;
        f_.exposed = true;
      }
      PacedYielder::StepYield();
    }

   private:
    WalkFixture& f_;
    std::int16_t phase_ = 0;
  };

  // A window of 960 x 600 pixels: 95 x 59 cells at hall width 10.
  WalkFixture(float delay, Duration frame, int mazesToRun = 1, std::int16_t hall = 10)
      : mazes(mazesToRun), host(*this, frame) {
    settings.RandomColors = false;
    settings.AheadColor = kAhead;
    settings.BacktrackColor = kBack;
    settings.MinHallWidth = hall;
    settings.MaxHallWidth = hall;
    settings.SolutionDelay = delay;
    screen.Window = {960 * 15.0, 600 * 15.0, 15, 15};
    maze.SetScreenPixels(960, 600);
  }

  // The walk's presents, the first one of the walk (which shows the show pause's end) left out.
  std::vector<Present> WalkPresents() const {
    std::vector<Present> walk;
    for (const Present& p : presents) {
      if (p.phase == kPhaseSolve) walk.push_back(p);
    }
    if (!walk.empty()) walk.erase(walk.begin());
    return walk;
  }

  // From the show pause's start (after the refresh, so afresh) to the rest pause's.
  Duration WalkTime() const {
    return walkEnds.empty() ? Duration::zero() : walkEnds.front() - showStarts.front();
  }

  enum class Carving { kQuick, kDrawnAtFirst, kDrawnAtEveryStep };
  int mazes;
  Carving carving = Carving::kQuick;
  bool exposed = false;
  std::vector<Duration> showStarts, walkEnds;
  double moves = 0;
  std::int64_t walkYields = 0;  // the show pause's and the walk's
  std::vector<Present> presents;
  std::vector<Duration> drawn;  // each refresh's end
  Settings settings;
  ScriptedUniform random{{}, 11};
  Host host;
  Yields yielder{*this, host};
  Screen screen{*this};
  Maze maze{settings, random, yielder};
};

// At every delay and refresh rate presents come at most once a frame and carry at most about
// two of the marker's moves; a walk that moves less than twice in the least wait (the default
// delay, 150, at 60 Hz and up) is shown about once per least wait, 20 times a second, as
// before, at its own pace. A faster walk is held to the screen: its pauses keep at least their
// time, and it takes no longer than its pauses and two moves a frame together.
TEST(WalkPacingTest, PresentsFollowTheWalkWithAtMostTwoMovesEach) {
  struct Case {
    float delay;
    int hertz;
    double mostCells;                      // the walk's moves per present, on average
    double leastPerSecond, mostPerSecond;  // presents
  };
  // The walk moves about 0.4 times a try, and a try of delay d takes (1 + 4d) * 25 us: about
  // 26 moves a second at delay 150 (2 in 77 ms, longer than the least wait of 50 ms, but for
  // a run along a corridor), 130 at 30 (2 in a frame at 60 Hz), 390 at 10 and 16,000 at 0
  // (the timer's whole milliseconds make a frame of 60 Hz 17 ms here).
  const Case cases[] = {
      {150, 60, 1.5, 18, 20.1}, {150, 30, 2.0, 12, 18},  {150, 144, 1.5, 18, 20.1},
      {30, 60, 2.0, 55, 60.1},  {30, 30, 2.0, 28, 30.1}, {30, 144, 2.0, 60, 90},
      {10, 60, 2.0, 57, 60.1},  {10, 30, 2.0, 28, 30.1}, {10, 144, 2.0, 135, 144.1},
      {0, 60, 2.0, 57, 60.1},   {0, 30, 2.0, 28, 30.1},  {0, 144, 2.0, 135, 144.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", " << c.hertz << " Hz");
    const Duration frame = FrameOf(c.hertz);
    // At delay 0 a walk of hall width 10 lasts a quarter of a second: a longer one at 2.
    WalkFixture f(c.delay, frame, 1, c.delay > 0 ? 10 : 2);
    f.maze.RunCycle(f.screen);

    // The pauses keep at least their time: the show pause and the walk last what their
    // yields are worth, less what the walk ran ahead at its end (under the least wait, shown
    // in the rest pause).
    const Duration worth = f.walkYields * PacedYielder::kSlice;
    const Duration leastWait = std::max<Duration>(2 * frame, PacedYielder::kLeastWait);
    EXPECT_GE(Ms(f.WalkTime()), Ms(worth - leastWait) - 1);

    const std::vector<WalkFixture::Present> walk = f.WalkPresents();
    ASSERT_GT(walk.size(), 20u);
    double moves = 0;
    for (std::size_t i = 0; i < walk.size(); ++i) {
      moves += walk[i].moves;
      if (i > 0) {
        EXPECT_GE(walk[i].at - walk[i - 1].at, frame) << "present " << i;
      }
    }
    const double span = std::chrono::duration<double>(walk.back().at - walk.front().at).count();
    const double perSecond = static_cast<double>(walk.size() - 1) / span;
    const double cells = moves / static_cast<double>(walk.size());
    // The default delay keeps its own pace; a walk held to the screen waits for no more than
    // a frame (as the timer waits it, in whole milliseconds) per two moves beyond its pauses.
    const double screenTime = moves / PacedYielder::kMovesPerPresent *
                              Ms(std::chrono::ceil<std::chrono::milliseconds>(frame));
    const bool ownPace = c.delay == 150 && c.hertz >= 60;
    EXPECT_LE(Ms(f.WalkTime()), Ms(worth) + (ownPace ? 0 : screenTime) + 1);
    EXPECT_LE(cells, c.mostCells);
    EXPECT_GE(perSecond, c.leastPerSecond);
    EXPECT_LE(perSecond, c.mostPerSecond);
  }
}

// Each new maze is on the screen as soon as its refresh has drawn it: at once when a frame has
// passed since the last present, else when that frame is over; the first one and the one
// after each rest alike. What a handler drew while carving is shown a frame later, unless the
// maze comes first (the window's first exposure does not take the maze's frame).
TEST(WalkPacingTest, EachNewMazeIsShownAsSoonAsItIsDrawn) {
  using Carving = WalkFixture::Carving;
  const struct {
    const char* what;
    Carving carving;
  } kinds[] = {{"quick carving", Carving::kQuick},
               {"a drawing at carving's first step", Carving::kDrawnAtFirst},
               {"a drawing at every step", Carving::kDrawnAtEveryStep}};
  for (const auto& kind : kinds) {
    for (const int hertz : {30, 60, 144}) {
      SCOPED_TRACE(testing::Message() << hertz << " Hz, " << kind.what);
      const Duration frame = FrameOf(hertz);
      WalkFixture f(0, frame, 3);
      f.carving = kind.carving;
      f.maze.RunCycle(f.screen);
      ASSERT_EQ(f.drawn.size(), 3u);
      for (std::size_t m = 0; m < f.drawn.size(); ++m) {
        SCOPED_TRACE(testing::Message() << "maze " << m + 1);
        const auto shown = std::find_if(f.presents.begin(), f.presents.end(), [&](const auto& p) {
          return p.at >= f.drawn[m] && p.phase == kPhaseShow;
        });
        ASSERT_NE(shown, f.presents.end());
        const Duration last = shown == f.presents.begin() ? -1h : std::prev(shown)->at;
        const Duration due = std::max(f.drawn[m], last + frame);
        EXPECT_GE(shown->at, due);
        EXPECT_LE(Ms(shown->at - due), 1);
        // Only a drawing made at every step of the carving is shown while it lasts.
        if (kind.carving != Carving::kDrawnAtEveryStep) {
          EXPECT_LE(Ms(shown->at - f.drawn[m]), 1);
        }
      }
    }
  }
}

}  // namespace
}  // namespace halvick::test
