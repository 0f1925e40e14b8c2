#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "maze_fixture.h"

namespace halvick::test {
namespace {

constexpr Color kAhead = 0x00AA00;
constexpr Color kBack = 0x0000BB;

// Reads a recorded marker box of a hall-10, margin-10 maze back as "+(c,r)D" (ahead) or
// "-(c,r)D" (backtrack).
std::string MarkerToken(const SurfaceCall& call) {
  if (call.What != SurfaceCall::Kind::DrawBox) return ToString(call);
  const int x = int(call.Args[0]), y = int(call.Args[1]), dx = int(call.Args[2]);
  const auto color = Color(call.Args[4]);
  const auto offset = [](int v) { return ((v - 10) % 10 + 10) % 10; };  // 7: box starts 3 before
  int c, r;
  char side;
  if (dx == 5) {  // runs north-south
    c = (x - 13) / 10;
    side = offset(y) == 7 ? 'N' : 'S';
    r = side == 'N' ? (y - 7) / 10 : (y - 13) / 10;
  } else {
    r = (y - 13) / 10;
    side = offset(x) == 7 ? 'W' : 'E';
    c = side == 'W' ? (x - 7) / 10 : (x - 13) / 10;
  }
  std::ostringstream out;
  out << (color == kAhead  ? '+'
          : color == kBack ? '-'
                           : '?')
      << '(' << c << ',' << r << ')' << side;
  return out.str();
}

// A walk's trace: "." for every pass (its pause), then the markers the pass drew.
struct Recorder {
  explicit Recorder(DisplayFixture& f) : fixture(f) {
    f.yielder.OnPauseYield = [this] {
      Flush();
      trace += trace.empty() ? "." : " .";
      ++passes;
      if (OnPass) OnPass(passes);
    };
  }
  void Flush() {
    auto& calls = fixture.surface.Calls;
    for (; seen < calls.size(); ++seen) trace += " " + MarkerToken(calls[seen]);
  }
  std::string Finish() {
    Flush();
    return trace;
  }

  DisplayFixture& fixture;
  std::string trace;
  std::size_t seen = 0;
  int passes = 0;
  std::function<void(int)> OnPass;  // called at the start of every pass, counting from 1
};

struct Cell {
  std::int16_t c, r;
};
struct TrailValue {
  std::int16_t c, r;
  std::int32_t value;
};
struct Ends {
  std::int16_t ex, ey;
  Direction es;
  std::int16_t xx, xy;
  Direction xs;
};

struct WalkCase {
  const char* name;
  std::int32_t cols, rows;
  std::vector<Passage> passages;
  Ends ends;
  const char* trace;
  std::vector<Cell> path;         // Walk entries 0 .. i when the walk ends
  std::vector<TrailValue> trail;  // every other maze cell ends with 0
};

TEST(SolveMaze, WalksDepthFirstWithOnePausePerTry) {
  const WalkCase cases[] = {
      {"dead end first: four tries and a back-up, then the way on",
       2,
       2,
       {{0, 0, 1}, {0, 0, 2}, {0, 1, 1}},
       {0, 0, 0, 1, 1, 2},
       ". . +(0,0)E . . . . . -(1,0)W -(0,0)E . +(0,0)S . . +(0,1)E",
       {{0, 0}, {0, 1}, {1, 1}},
       {{0, 0, AheadMarker + 2}, {1, 0, BacktrackMarker + 3}, {0, 1, AheadMarker + 1}}},
      {"a cell entered from the west is left to the north first",
       3,
       2,
       {{0, 1, 1}, {1, 1, 0}, {1, 1, 1}, {1, 0, 3}, {1, 0, 1}},
       {0, 1, 3, 2, 1, 1},
       ". . +(0,1)E . +(1,1)N . . +(1,0)E . . . . . -(2,0)W -(1,0)E . . +(1,0)W"
       " . . . . . -(0,0)E -(1,0)W . -(1,0)S -(1,1)N . +(1,1)E",
       {{0, 1}, {1, 1}, {2, 1}},
       {{0, 1, AheadMarker + 1},
        {1, 1, AheadMarker + 1},
        {1, 0, BacktrackMarker + 2},
        {2, 0, BacktrackMarker + 3},
        {0, 0, BacktrackMarker + 1}}},
      // At the entrance there is no side of arrival: south is taken although it is the
      // side opposite the opening, and although no earlier entry exists.
      {"the entrance takes any side without a wall",
       1,
       2,
       {{0, 0, 2}},
       {0, 0, 0, 0, 1, 2},
       ". . . +(0,0)S",
       {{0, 0}, {0, 1}},
       {{0, 0, AheadMarker + 2}}},
      // The openings are closed before the first pass: north at the entrance is not taken.
      {"the walk never leaves through the entrance opening",
       2,
       1,
       {{0, 0, 1}},
       {0, 0, 0, 1, 0, 2},
       ". . +(0,0)E",
       {{0, 0}, {1, 0}},
       {{0, 0, AheadMarker + 1}}},
      // Entrance and exit the same cell: all four sides fail, and the walk gives up at once.
      {"an exhausted entrance ends the walk",
       1,
       1,
       {},
       {0, 0, 3, 0, 0, 1},
       ". . . . .",
       {{0, 0}},
       {}},
  };
  for (const WalkCase& k : cases) {
    SCOPED_TRACE(k.name);
    DisplayFixture f;
    f.Build(k.cols, k.rows);
    f.Open(k.passages);
    f.SetEnds(k.ends.ex, k.ends.ey, k.ends.es, k.ends.xx, k.ends.xy, k.ends.xs);
    Recorder rec(f);
    rec.OnPass = [&](int pass) {
      if (pass != 1) return;
      EXPECT_TRUE(f.grid.CellGrid(k.ends.ex, k.ends.ey) & WallFlag(k.ends.es));
      EXPECT_TRUE(f.grid.CellGrid(k.ends.xx, k.ends.xy) & WallFlag(k.ends.xs));
    };
    f.Solve();
    // The trace ends with the last marker: no pause once the exit is reached.
    EXPECT_EQ(rec.Finish(), k.trace);

    for (std::size_t e = 0; e < k.path.size(); ++e) {
      EXPECT_EQ(f.walk.WalkX(e), k.path[e].c) << "entry " << e;
      EXPECT_EQ(f.walk.WalkY(e), k.path[e].r) << "entry " << e;
    }
    for (std::int16_t c = 0; c < k.cols; ++c) {
      for (std::int16_t r = 0; r < k.rows; ++r) {
        std::int32_t expected = 0;
        for (const TrailValue& t : k.trail) {
          if (t.c == c && t.r == r) expected = t.value;
        }
        EXPECT_EQ(f.grid.TrailGrid(c, r), expected) << "cell " << c << "," << r;
      }
    }
    EXPECT_TRUE(f.grid.CellGrid(k.ends.ex, k.ends.ey) & WallFlag(k.ends.es));
    EXPECT_TRUE(f.grid.CellGrid(k.ends.xx, k.ends.xy) & WallFlag(k.ends.xs));
  }
}

// After backing up from B = (1, 0) to A = (0, 0), both hold a backtrack marker toward each
// other until the walk moves on from A.
TEST(SolveMaze, BackingUpMarksBothCellsTowardEachOther) {
  DisplayFixture f;
  f.Build(2, 2);
  f.Open({{0, 0, 1}, {0, 0, 2}, {0, 1, 1}});
  f.SetEnds(0, 0, 0, 1, 1, 2);
  Recorder rec(f);
  std::vector<std::int32_t> a, b;
  rec.OnPass = [&](int) {
    a.push_back(f.grid.TrailGrid(0, 0));
    b.push_back(f.grid.TrailGrid(1, 0));
  };
  f.Solve();
  // Pass 2 moves A -> B, pass 7 backs up, pass 8 moves A -> south.
  const std::vector<std::int32_t> wantA = {0, 0, 2049, 2049, 2049, 2049, 2049, 1025, 2050, 2050};
  const std::vector<std::int32_t> wantB = {0, 0, 0, 0, 0, 0, 0, 1027, 1027, 1027};
  EXPECT_EQ(a, wantA);
  EXPECT_EQ(b, wantB);
  EXPECT_EQ(f.grid.TrailGrid(0, 0), AheadMarker + 2);
  EXPECT_EQ(f.grid.TrailGrid(1, 0), BacktrackMarker + 3);
}

struct DelayCase {
  float delay;
  std::int64_t yieldsPerPass;  // 1 + 4 * ceil(delay), 1 when delay <= 0
};

TEST(SolveMaze, PausesForSolutionDelayOncePerPass) {
  const DelayCase cases[] = {{0, 1}, {-3, 1}, {0.5f, 5}, {1, 5}, {2.5f, 13}, {150, 601}};
  for (const DelayCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << k.delay);
    DisplayFixture f;
    f.Build(2, 2);
    f.Open({{0, 0, 1}, {0, 0, 2}, {0, 1, 1}});
    f.SetEnds(0, 0, 0, 1, 1, 2);
    f.settings.SolutionDelay = k.delay;
    // Surface calls seen at every yield: all yields of one pass see the same number, since
    // a pass draws only after its pause.
    std::vector<std::size_t> drawsAtYield;
    f.yielder.OnPauseYield = [&] { drawsAtYield.push_back(f.surface.Calls.size()); };
    f.Solve();
    EXPECT_EQ(f.yielder.PauseYields, 10 * k.yieldsPerPass);
    EXPECT_EQ(f.yielder.StepYields, 0);
    EXPECT_EQ(f.surface.Calls.size(), 5u);
    std::vector<std::size_t> perPass;
    for (std::size_t y = 0; y < drawsAtYield.size(); ++y) {
      const std::size_t pass = y / std::size_t(k.yieldsPerPass);
      if (y % std::size_t(k.yieldsPerPass) == 0) {
        perPass.push_back(drawsAtYield[y]);
      } else {
        EXPECT_EQ(drawsAtYield[y], perPass[pass]) << "yield " << y;
      }
    }
    EXPECT_EQ(perPass, (std::vector<std::size_t>{0, 0, 1, 1, 1, 1, 1, 3, 4, 4}));
  }
}

// Models no carving produces: the walk stays on the grid and inside its stacks.
TEST(SolveMaze, DamagedModelsKeepTheWalkInsideItsArrays) {
  {
    SCOPED_TRACE("a border side without a wall counts as walled");
    DisplayFixture f;
    f.Build(2, 2);
    f.Open({{0, 0, 1}, {1, 0, 2}, {0, 1, 1}});
    f.SetEnds(0, 0, 0, 1, 1, 2);
    f.grid.CellGrid(1, 0) &= ~(WallNorth | WallEast);
    Recorder rec(f);
    f.Solve();
    EXPECT_EQ(rec.Finish(), ". . +(0,0)E . . . +(1,0)S");
  }
  {
    SCOPED_TRACE("a cycle of passages ends the walk when the stacks are full");
    DisplayFixture f;
    f.Build(3, 2);
    f.Open({{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 0}});  // a ring; the exit is walled off
    f.SetEnds(0, 0, 0, 2, 1, 1);
    f.Solve();
    const std::size_t entries = f.walk.Capacity();  // (3 + 2) * (2 + 2) + 1
    EXPECT_EQ(entries, 21u);
    EXPECT_EQ(f.surface.Calls.size(), entries - 1);  // one ahead marker per move, no back-up
    for (const SurfaceCall& call : f.surface.Calls) EXPECT_EQ(call.Args[4], double(kAhead));
  }
}

struct StepCase {
  Direction d;
  const char* marker;   // the box drawn, as a trace token; "" for none
  std::int16_t nx, ny;  // entry 2 afterwards
};

TEST(StepAhead, MarksTheMoveAndPutsTheNeighbourOnThePath) {
  const StepCase cases[] = {
      {0, "+(2,2)N", 2, 1}, {1, "+(2,2)E", 3, 2}, {2, "+(2,2)S", 2, 3},
      {3, "+(2,2)W", 1, 2}, {4, "", 9, 9},  // no side: nothing drawn, the entry left as it was
  };
  for (const StepCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << k.d);
    DisplayFixture f;
    f.Build(5, 5);
    f.walk.SetEntry(1, 2, 2, k.d);
    f.walk.SetEntry(2, 9, 9, 7);
    f.walk.StepAhead(f.grid, f.layout, f.settings, f.surface, 1);
    std::string drawn;
    for (const SurfaceCall& call : f.surface.Calls) drawn += MarkerToken(call);
    EXPECT_EQ(drawn, k.marker);
    EXPECT_EQ(f.grid.TrailGrid(2, 2), AheadMarker + k.d);
    EXPECT_EQ(f.walk.WalkTry(2), -1);
    EXPECT_EQ(f.walk.WalkX(2), k.nx);
    EXPECT_EQ(f.walk.WalkY(2), k.ny);
    EXPECT_EQ(f.walk.WalkTry(1), k.d);
    EXPECT_EQ(f.yielder.PauseYields, 0);
  }
}

TEST(SolveMaze, WithoutAMazeDoesNothing) {
  DisplayFixture f;  // no grid or path allocated
  f.layout.MazeCols = 5;
  f.layout.MazeRows = 5;
  f.Solve();
  EXPECT_TRUE(f.surface.Calls.empty());
  EXPECT_EQ(f.yielder.PauseYields, 0);
}

}  // namespace
}  // namespace halvick::test
