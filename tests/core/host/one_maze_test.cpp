// One maze for a still picture: the same drawing as a pass of the run cycle, without its show
// and rest pauses.

#include <gtest/gtest.h>

#include "engine/maze.h"
#include "program_fixture.h"

namespace halvick::test {
namespace {

struct OneMaze : ProgramFixture {
  explicit OneMaze(int width, int height) {
    window.SetPixels(width, height);
    window.OnPaint = [this] { program.Engine().DrawMaze(window); };
    program.Engine().SetScreenPixels(static_cast<std::int16_t>(width),
                                     static_cast<std::int16_t>(height));
  }
};

TEST(RunOnce, DrawsWhatAPassOfTheCycleDrawsWithoutItsShowAndRestPauses) {
  for (const auto& [width, height] : {std::pair{160, 100}, std::pair{1, 1}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    OneMaze once(width, height);
    once.program.Engine().RunOnce(once.window);

    const bool skipped = once.program.Engine().Layout().MazeSkipped;
    EXPECT_EQ(skipped, width == 1);

    // The cycle, stopped at the first yield of its rest pause; a skipped maze does not rest,
    // so that cycle is stopped at the first yield of its show pause.
    OneMaze cycle(width, height);
    Maze& engine = cycle.program.Engine();
    const std::int16_t last = skipped ? kPhaseShow : kPhaseRest;
    cycle.yielder.OnPauseYield = [&engine, &cycle, last] {
      if (engine.Phase() == last) cycle.yielder.End();
    };
    engine.RunCycle(cycle.window);

    EXPECT_EQ(once.window.Calls, cycle.window.Calls);
    const std::int64_t pausesLeftOut =
        skipped ? 1 : 1 + 4 * static_cast<std::int64_t>(ShowPause) + 1;
    EXPECT_EQ(once.yielder.PauseYields + pausesLeftOut, cycle.yielder.PauseYields);
    EXPECT_EQ(once.yielder.StepYields, cycle.yielder.StepYields);
    int refreshes = 0;
    for (const SurfaceCall& call : once.window.Calls) {
      refreshes += call.What == SurfaceCall::Kind::Refresh;
    }
    EXPECT_EQ(refreshes, 1);
  }
}

}  // namespace
}  // namespace halvick::test
