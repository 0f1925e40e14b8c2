// CarveMaze, ChooseDirection and Backtrack.

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "engine_fixture.h"

namespace halvick::test {
namespace {

// The largest float below 1, standing for the top end of a uniform draw.
const float kAlmostOne = std::nextafter(1.0f, 0.0f);

// The middle of the k-th of n equal parts of 0 to 1, so rounding cannot tip the draw into a
// neighbouring part: Pick(2, 4) is 0.625, which times 4 is 2.5 and selects index 2.
float Pick(int k, int n) { return (static_cast<float>(k) + 0.5f) / static_cast<float>(n); }

struct MazeCase {
  std::int32_t cols, rows;
  std::int16_t hall;
  std::int16_t imageWidth, imageHeight;  // -1: no picture
  std::int32_t blockCols, blockRows;     // the block the picture needs
};

// Allocates and prepares the case with the generator seeded by seed.
void Prepare(EngineFixture& f, const MazeCase& c, std::uint32_t seed) {
  // Seeded before PrepareGrid, so that any draw made while preparing repeats with the seed as
  // well.
  f.random = ScriptedUniform({}, seed);
  f.Allocate(c.cols, c.rows, c.hall);
  f.maze.ImageWidth = c.imageWidth;
  f.maze.ImageHeight = c.imageHeight;
  f.maze.PrepareGrid(f.window);
}

// To be called after Prepare, as the block's place is read from the maze. Without a picture the
// block is empty and contains no cell.
Block BlockOf(const Maze& maze, const MazeCase& c) {
  if (c.imageWidth < 1) return {};
  return {maze.ImageCol, maze.ImageRow, c.blockCols, c.blockRows};
}

// Single rows and columns, mazes with and without a picture. The blocks are one cell larger each
// way than the whole halls in the picture: 40 x 30 at hall width 10 needs 5 x 4.
const std::vector<MazeCase> kMazes = {
    {1, 1, 10, -1, -1, 0, 0},  {2, 1, 10, -1, -1, 0, 0},   {1, 4, 10, -1, -1, 0, 0},
    {2, 2, 10, -1, -1, 0, 0},  {2, 7, 10, -1, -1, 0, 0},   {7, 2, 10, -1, -1, 0, 0},
    {3, 3, 10, -1, -1, 0, 0},  {10, 10, 10, -1, -1, 0, 0}, {63, 47, 16, -1, -1, 0, 0},
    {9, 9, 10, 1, 1, 1, 1},    {20, 15, 10, 40, 30, 5, 4}, {63, 47, 10, 100, 80, 11, 9},
    {200, 3, 5, -1, -1, 0, 0},
};

TEST(CarveMazeTest, CarvesASpanningTreeOfTheOpenCells) {
  for (const MazeCase& c : kMazes) {
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
      SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows << ", picture " << c.imageWidth
                                      << " x " << c.imageHeight << ", seed " << seed);
      EngineFixture f;
      Prepare(f, c, seed);
      if (c.imageWidth > 0) {
        // CheckCarved is told where the block lies from ImageCol, so a picture out of place ends
        // the test here.
        ASSERT_GE(f.maze.ImageCol, 3);
      }
      f.maze.CarveMaze();

      const MazeReport report = CheckCarved(f.maze, BlockOf(f.maze, c));
      ASSERT_TRUE(report.Faults.empty()) << Join(report.Faults);
      // For 20 x 15 with a 5 x 4 block that is 300 - 20 = 280 open cells, hence 558 step yields.
      EXPECT_EQ(report.OpenCells,
                std::int64_t{c.cols} * c.rows - std::int64_t{c.blockCols} * c.blockRows);
      // One yield per forward move and one per step back but the last.
      EXPECT_EQ(f.yielder.StepYields, 2 * (report.OpenCells - 1));
      EXPECT_EQ(f.yielder.PauseYields, 0);
      // The last step back takes the stack below its first entry but leaves the cursor where it
      // was, on the entrance.
      EXPECT_EQ(f.maze.StackTop, -1);
      EXPECT_EQ(f.maze.CarveX, f.maze.EntranceX);
      EXPECT_EQ(f.maze.CarveY, f.maze.EntranceY);
    }
  }
}

// Whichever cell holds the entrance, the other is the only way to go, and a single candidate is
// taken without a draw. The two yields are the move out and the step back.
TEST(CarveMazeTest, TwoByOneGetsItsOnePassageWithoutADraw) {
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    EngineFixture f;
    Prepare(f, {2, 1, 10, -1, -1, 0, 0}, seed);
    // Preparing may have drawn already, so only draws beyond this count belong to the carving.
    const int prepared = f.random.Draws();
    f.maze.CarveMaze();
    EXPECT_EQ(f.random.Draws(), prepared);
    const bool eastward = f.maze.CellGrid(0, 0) & OutEast;
    EXPECT_EQ(f.maze.CellGrid(0, 0) & (OutEast | InEast), eastward ? OutEast : InEast);
    EXPECT_EQ(f.maze.CellGrid(1, 0) & (OutWest | InWest), eastward ? InWest : OutWest);
    EXPECT_EQ(f.yielder.StepYields, 2);
  }
}

TEST(CarveMazeTest, OneCellReturnsAtOnce) {
  EngineFixture f;
  Prepare(f, {1, 1, 10, -1, -1, 0, 0}, 3);
  const int prepared = f.random.Draws();
  f.maze.CarveMaze();
  EXPECT_EQ(f.random.Draws(), prepared);
  EXPECT_EQ(f.yielder.StepYields, 0);
  EXPECT_EQ(f.maze.StackTop, -1);
}

// The carver as a plain loop over the cursor, ChooseDirection and Backtrack.
void CarveStepByStep(Maze& m) {
  for (;;) {
    // Stored on arrival, because Backtrack finds its way from these entries; a new branch
    // overwrites what an abandoned one left above the top.
    m.StackX[static_cast<std::size_t>(m.StackTop)] = m.CarveX;
    m.StackY[static_cast<std::size_t>(m.StackTop)] = m.CarveY;
    Direction d = m.ChooseDirection();
    while (d == -1) {
      // Leaves without yielding, which is why the last step back has no yield of its own.
      if (m.Backtrack() == -1) return;
      // The next direction is chosen before the yield, so a handler already sees its draw counted.
      d = m.ChooseDirection();
      m.Yield().StepYield();
    }
    // Yields before the passage is marked and the cursor moves, so the handler still sees the cell
    // being left.
    m.Yield().StepYield();
    const int dx[4] = {0, 1, 0, -1};
    const int dy[4] = {-1, 0, 1, 0};
    m.CellGrid(m.CarveX, m.CarveY) |= OutFlag(d);
    m.CarveX = static_cast<std::int16_t>(m.CarveX + dx[d]);
    m.CarveY = static_cast<std::int16_t>(m.CarveY + dy[d]);
    m.CellGrid(m.CarveX, m.CarveY) |= InFlag(Opposite(d));
    ++m.StackTop;
  }
}

// What a handler sees at each yield: the cursor, the stack top and the draws so far.
using Trace = std::vector<std::tuple<std::int32_t, std::int16_t, std::int16_t, int>>;

// The handler keeps references, so both the fixture and the trace must live until the carving is
// over.
void RecordYields(EngineFixture& f, Trace& trace) {
  f.yielder.OnStepYield = [&f, &trace] {
    trace.emplace_back(f.maze.StackTop, f.maze.CarveX, f.maze.CarveY, f.random.Draws());
  };
}

// Equal seeds give both mazes the same preparation and draws. Comparing the traces pins the order
// of draws, moves and yields, which equal final grids alone would not show.
TEST(CarveMazeTest, MatchesChooseDirectionAndBacktrackStepByStep) {
  for (const MazeCase& c : kMazes) {
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows << ", seed " << seed);
      EngineFixture fast;
      EngineFixture slow;
      Prepare(fast, c, seed);
      Prepare(slow, c, seed);
      Trace fastTrace, slowTrace;
      RecordYields(fast, fastTrace);
      RecordYields(slow, slowTrace);
      fast.maze.CarveMaze();
      CarveStepByStep(slow.maze);

      EXPECT_EQ(fastTrace, slowTrace);
      EXPECT_EQ(fast.random.Draws(), slow.random.Draws());
      EXPECT_EQ(fast.maze.StackTop, slow.maze.StackTop);
      EXPECT_EQ(fast.maze.CarveX, slow.maze.CarveX);
      EXPECT_EQ(fast.maze.CarveY, slow.maze.CarveY);
      // This form of std::equal takes the second length on trust; both grids were allocated from
      // the same case.
      EXPECT_TRUE(std::equal(fast.maze.CellGrid.Data(),
                             fast.maze.CellGrid.Data() + fast.maze.CellGrid.Size(),
                             slow.maze.CellGrid.Data()));
    }
  }
}

// Candidates are counted in the order north, east, south, west. With north reached, Pick(1, 3)
// selects the second of the remaining three, south. Sides that already carry a flag are neither
// candidates nor walled again, even when the neighbour behind them is reached.
TEST(ChooseDirectionTest, WallsOffReachedNeighboursAndPicksAmongTheRest) {
  struct Case {
    const char* what;
    std::int32_t center;  // flags of the cursor's cell (1, 1) beforehand
    int visited;          // bit d set: the neighbour in direction d is already reached
    std::vector<float> script;
    Direction expected;
    int draws;
    int walled;  // bit d set: a wall on side d, flagged on both cells
  };
  const std::vector<Case> cases = {
      {"four open sides", 0, 0, {Pick(2, 4)}, 2, 1, 0},
      {"north reached", 0, 0b0001, {Pick(1, 3)}, 2, 1, 0b0001},
      {"east and west left", 0, 0b0101, {kAlmostOne}, 3, 1, 0b0101},
      {"one left, no draw", 0, 0b0111, {}, 3, 0, 0b0111},
      {"all reached", 0, 0b1111, {}, -1, 0, 0b1111},
      {"settled sides not looked across", WallNorth | OutEast | InSouth, 0b1111, {}, -1, 0, 0b1000},
      {"entered from the west", InWest, 0b1000, {Pick(1, 3)}, 1, 1, 0},
  };
  const std::int16_t nx[4] = {1, 2, 1, 0};
  const std::int16_t ny[4] = {0, 1, 2, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineFixture f;
    f.Allocate(3, 3);
    f.maze.CellGrid(1, 1) = c.center;
    for (int d = 0; d < 4; ++d) {
      // The In flag is put on the neighbour's far side, so it marks the cell as reached without
      // settling the side it shares with the cursor.
      if (c.visited & (1 << d)) f.maze.CellGrid(nx[d], ny[d]) = InFlag(d);
    }
    for (float u : c.script) f.random.Push(u);
    f.maze.CarveX = 1;
    f.maze.CarveY = 1;

    EXPECT_EQ(f.maze.ChooseDirection(), c.expected);
    EXPECT_EQ(f.random.Draws(), c.draws);
    // Earlier flags stay and only walls are added. The chosen side gets no flag, since marking the
    // passage is left to the carving loop.
    std::int32_t center = c.center;
    for (int d = 0; d < 4; ++d) {
      const bool wall = c.walled & (1 << d);
      if (wall) center |= WallFlag(d);
      const std::int32_t neighbour =
          ((c.visited & (1 << d)) ? InFlag(d) : 0) | (wall ? WallFlag(Opposite(d)) : 0);
      EXPECT_EQ(f.maze.CellGrid(nx[d], ny[d]), neighbour) << "neighbour " << d;
    }
    EXPECT_EQ(f.maze.CellGrid(1, 1), center);
    EXPECT_EQ(f.yielder.StepYields, 0);
  }
}

// The stack holds the path (0, 0), (1, 0), (1, 1). Two calls walk back to the entrance, and the
// third returns -1 without moving the cursor.
TEST(BacktrackTest, StepsBackAlongTheStackAndEndsOnTheEntrance) {
  EngineFixture f;
  f.Allocate(3, 3);
  const std::int16_t xs[3] = {0, 1, 1};
  const std::int16_t ys[3] = {0, 0, 1};
  for (std::size_t k = 0; k < 3; ++k) {
    f.maze.StackX[k] = xs[k];
    f.maze.StackY[k] = ys[k];
  }
  f.maze.StackTop = 2;
  f.maze.CarveX = 1;
  f.maze.CarveY = 1;
  const std::vector<std::tuple<std::int32_t, std::int16_t, std::int16_t>> expected = {
      {1, 1, 0}, {0, 0, 0}, {-1, 0, 0}};
  for (const auto& [top, x, y] : expected) {
    EXPECT_EQ(f.maze.Backtrack(), top);
    EXPECT_EQ(f.maze.StackTop, top);
    EXPECT_EQ(f.maze.CarveX, x);
    EXPECT_EQ(f.maze.CarveY, y);
  }
  EXPECT_EQ(f.random.Draws(), 0);
  EXPECT_EQ(f.yielder.StepYields, 0);
}

// A 3840 x 2160 window at hall width 1: 8.3 million cells, past every 16-bit index.
TEST(CarveMazeTest, CarvesAScreenSizedMazeAtHallWidthOne) {
  EngineFixture f;
  f.maze.ScreenPixelsX = 3840;
  f.maze.ScreenPixelsY = 2160;
  // Equal limits leave the layout no other hall width to choose.
  f.maze.settings.MinHallWidth = 1;
  f.maze.settings.MaxHallWidth = 1;
  f.maze.LayoutMaze(f.window);
  ASSERT_EQ(f.maze.MazeCols, 3839);
  ASSERT_EQ(f.maze.MazeRows, 2159);
  f.maze.AllocateGrids();
  // Without grids there is nothing to prepare or carve, so the test must end here.
  ASSERT_FALSE(f.maze.MazeSkipped);
  f.maze.PrepareGrid(f.window);
  f.maze.CarveMaze();
  const MazeReport report = CheckCarved(f.maze);
  ASSERT_TRUE(report.Faults.empty()) << Join(report.Faults);
  // 8,288,401 cells, and therefore 16,576,800 step yields.
  EXPECT_EQ(report.OpenCells, 3839LL * 2159);
  EXPECT_EQ(f.yielder.StepYields, 2 * (report.OpenCells - 1));
}

}  // namespace
}  // namespace halvick::test
