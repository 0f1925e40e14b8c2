#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "maze_fixture.h"

namespace halvick::test {
namespace {

constexpr Color kWall = 0x111111;
constexpr Color kAhead = 0x00AA00;
constexpr Color kBack = 0x0000BB;

// One cell at (10, 20) with hall width 10; its entrance marker goes west, its exit marker east.
struct OneCell : DisplayFixture {
  OneCell() {
    Build(1, 1, 10, 10, 20);
    SetEnds(0, 0, 3, 0, 0, 1);
  }
};

const SurfaceCall kEntranceWest = Box(7, 23, 18, 28, kAhead);
const SurfaceCall kExitEast = Box(13, 23, 24, 28, kAhead);

struct CellCase {
  const char* name;
  std::int32_t word;
  std::int32_t trail;
  std::vector<SurfaceCall> cell;  // expected calls for the cell, before the two end markers
};

TEST(DrawMaze, DrawsACellsTrailMarkerThenItsWallsNorthSouthEastWest) {
  const SurfaceCall north = Line(10, 20, 20, 20, kWall);
  const SurfaceCall south = Line(10, 30, 20, 30, kWall);
  const SurfaceCall east = Line(20, 20, 20, 30, kWall);
  const SurfaceCall west = Line(10, 20, 10, 30, kWall);
  const CellCase cases[] = {
      {"no wall", 0, 0, {}},
      {"all four walls",
       WallNorth | WallEast | WallSouth | WallWest,
       0,
       {north, south, east, west}},
      {"east and west", WallWest | WallEast, 0, {east, west}},
      {"other flags draw nothing", WallSouth | ExitCell | InNorth | OutEast, 0, {south}},
      {"backtrack south", WallNorth, BacktrackMarker + 2, {Box(13, 23, 18, 34, kBack), north}},
      {"ahead east", WallWest, AheadMarker + 1, {Box(13, 23, 24, 28, kAhead), west}},
      {"backtrack north", 0, BacktrackMarker + 0, {Box(13, 17, 18, 28, kBack)}},
      {"ahead west", 0, AheadMarker + 3, {Box(7, 23, 18, 28, kAhead)}},
      // Values no walk writes: the direction they give is outside 0 .. 3.
      {"backtrack 4", 0, BacktrackMarker + 4, {}},
      {"1999", 0, 1999, {}},
      {"2047", 0, 2047, {}},
      {"ahead + 65536", 0, AheadMarker + 65536, {}},
      {"negative", 0, -5, {}},
      {"lowest", 0, std::numeric_limits<std::int32_t>::min(), {}},
      {"highest", 0, std::numeric_limits<std::int32_t>::max(), {}},
  };
  for (const CellCase& k : cases) {
    SCOPED_TRACE(k.name);
    OneCell f;
    f.grid.CellGrid(0, 0) = k.word;
    f.grid.TrailGrid(0, 0) = k.trail;
    f.Draw();
    std::vector<SurfaceCall> expected = k.cell;
    expected.push_back(kEntranceWest);
    expected.push_back(kExitEast);
    EXPECT_EQ(f.surface.Calls, expected) << Dump(f.surface.Calls);
  }
}

TEST(DrawMaze, VisitsColumnsLeftToRightAndRowsTopToBottom) {
  DisplayFixture f;
  f.Build(2, 3, 10, 10, 10);
  f.SetEnds(1, 0, 0, 0, 2, 2);
  for (std::int32_t c = 0; c < 2; ++c) {
    for (std::int32_t r = 0; r < 3; ++r) {
      f.grid.CellGrid(c, r) = WallNorth;
      f.grid.TrailGrid(c, r) = AheadMarker + 2;
    }
  }
  f.Draw();
  std::vector<SurfaceCall> expected;
  const int order[][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
  for (const auto& cell : order) {
    const double x = 10 + 10 * cell[0], y = 10 + 10 * cell[1];
    expected.push_back(Box(x + 3, y + 3, x + 8, y + 14, kAhead));
    expected.push_back(Line(x, y, x + 10, y, kWall));
  }
  expected.push_back(Box(23, 7, 28, 18, kAhead));   // entrance (1, 0) out to the north
  expected.push_back(Box(13, 33, 18, 44, kAhead));  // exit (0, 2) out to the south
  EXPECT_EQ(f.surface.Calls, expected) << Dump(f.surface.Calls);
}

// A grid as preparation leaves it: outer walls only, two openings, no trail.
TEST(DrawMaze, BorderLiesOnTheMazeEdgesAndOnlyTheEndMarkersShowWithoutATrail) {
  DisplayFixture f;
  const std::int32_t cols = 4, rows = 3;
  f.Build(cols, rows, 7, 5, 9);
  f.grid.WallBorder();
  f.SetEnds(2, 0, 0, 1, 2, 2);
  f.Draw();

  std::set<double> verticalX, horizontalY;
  std::vector<SurfaceCall> boxes;
  for (const SurfaceCall& call : f.surface.Calls) {
    if (call.What == SurfaceCall::Kind::DrawBox) {
      boxes.push_back(call);
      continue;
    }
    const auto& a = call.Args;
    if (a[0] == a[2]) {
      verticalX.insert(a[0]);
      EXPECT_TRUE(a[1] >= 9 && a[3] <= 9 + 7 * rows) << ToString(call);
    } else {
      EXPECT_EQ(a[1], a[3]) << ToString(call);
      horizontalY.insert(a[1]);
      EXPECT_TRUE(a[0] >= 5 && a[2] <= 5 + 7 * cols) << ToString(call);
    }
  }
  EXPECT_EQ(verticalX, (std::set<double>{5, 5 + 7 * cols}));
  EXPECT_EQ(horizontalY, (std::set<double>{9, 9 + 7 * rows}));
  EXPECT_EQ(f.surface.Calls.size(), std::size_t(2 * cols + 2 * rows - 2 + 2));
  const std::vector<SurfaceCall> ends = {Box(22, 6, 24, 14, kAhead),    // (2, 0) north
                                         Box(15, 26, 17, 34, kAhead)};  // (1, 2) south
  EXPECT_EQ(boxes, ends) << Dump(f.surface.Calls);
  ASSERT_FALSE(f.surface.Calls.empty());
  EXPECT_EQ(f.surface.Calls.end()[-2], ends[0]) << "end markers come last";
}

struct EmptyCase {
  const char* name;
  std::int32_t allocCols, allocRows;  // the grid allocated, or refused, for this size
  bool allocate;                      // false: no grid was ever allocated
  std::int32_t cols, rows;            // MazeCols, MazeRows of the layout at the repaint
};

// A grid without cells has no ends to place either: both markers go north out of cell
// (0, 0), where the ends start.
TEST(DrawMaze, WithoutCellsToDrawOnlyTheEndMarkersAreDrawn) {
  const EmptyCase cases[] = {
      {"no columns", 0, 3, true, 0, 3},
      {"no rows", 3, 0, true, 3, 0},
      {"refused size", -1, -1, true, -1, -1},
      {"before the first layout", 0, 0, false, 0, 0},
      {"layout without grids", 0, 0, false, 3, 3},
  };
  for (const EmptyCase& k : cases) {
    SCOPED_TRACE(k.name);
    DisplayFixture f;
    f.Place(10, 10, 10);
    if (k.allocate) f.grid.Allocate(k.allocCols, k.allocRows);
    f.layout.MazeCols = k.cols;
    f.layout.MazeRows = k.rows;
    f.SetEnds(0, 0, 3, 1, 0, 1);  // no cell to open: the ends stay where they start
    f.Draw();
    const std::vector<SurfaceCall> expected = {Box(13, 7, 18, 18, kAhead),
                                               Box(13, 7, 18, 18, kAhead)};
    EXPECT_EQ(f.surface.Calls, expected) << Dump(f.surface.Calls);
  }
}

}  // namespace
}  // namespace halvick::test
