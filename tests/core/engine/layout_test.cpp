// LayoutMaze: hall width, grid size, margins, picture choice, and the layouts that must
// not reach the later phases.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine_fixture.h"
#include "test_values.h"

namespace halvick::test {
namespace {

// Everything LayoutMaze may write, for comparing before and after.
struct Geometry {
  std::int16_t HallWidth, MarginX, MarginY, ImageWidth, ImageHeight;
  std::int32_t MazeCols, MazeRows;
  bool MazeSkipped;

  // Copies the values out of the live layout, so a snapshot taken before a second LayoutMaze call
  // keeps the earlier numbers. The initializers follow the declaration order of the fields;
  // neighbours of the same type can be swapped without a compile error.
  static Geometry Of(const Maze& maze) {
    const MazeLayout& m = maze.Layout();
    return {m.HallWidth,   m.MarginX,  m.MarginY,  m.ImageWidth,
            m.ImageHeight, m.MazeCols, m.MazeRows, m.MazeSkipped};
  }
  // Compares every field, MazeSkipped included, so a test that expects a skip must set that flag
  // in its expected value first.
  bool operator==(const Geometry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when an EXPECT_EQ fails, so it has to stay in
// the same namespace as Geometry.
void PrintTo(const Geometry& g, std::ostream* out) {
  *out << "hall " << g.HallWidth << ", " << g.MazeCols << " x " << g.MazeRows << ", margins "
       << g.MarginX << " " << g.MarginY << ", picture " << g.ImageWidth << " x " << g.ImageHeight
       << (g.MazeSkipped ? ", skipped" : "");
}

struct LayoutFixture : EngineFixture {
  // Takes int so that case tables need no casts; values must fit 16 bits, or the cast changes them
  // before LayoutMaze sees them.
  void Window(int width, int height) {
    maze.SetScreenPixels(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
  }
  void Bounds(int minHall, int maxHall) {
    settings.MinHallWidth = static_cast<std::int16_t>(minHall);
    settings.MaxHallWidth = static_cast<std::int16_t>(maxHall);
  }
};

// The expected counts follow size / hall - 1, rounded, with halves going to the even neighbour:
// 1024 / 16 - 1 = 63 columns. The margin is half of what the cells leave over, rounded the same
// way: (1024 - 63 * 16) / 2 = 8.
TEST(LayoutMazeTest, FitsAndCentresWholeCells) {
  struct Case {
    int width, height, hall;
    std::int32_t cols, rows;
    std::int16_t marginX, marginY;
  };
  const std::vector<Case> cases = {
      {1024, 768, 16, 63, 47, 8, 8},
      {1000, 768, 16, 62, 47, 4, 8},   // 61.5 columns go to the even neighbour
      {1016, 768, 16, 62, 47, 12, 8},  // and so do 62.5
      {1025, 768, 30, 33, 25, 18, 9},  // 1025 - 990 = 35 leaves 17.5 on each side: 18
      {1024, 768, 30, 33, 25, 17, 9},  // 33.13 columns
      {40, 40, 16, 2, 2, 4, 4},        // 1.5 cells round up to two
      {3, 3, 1, 2, 2, 0, 0},           // half a pixel of margin goes to 0
      {3840, 2160, 1, 3839, 2159, 0, 0},
      {32767, 32767, 1, 32766, 32766, 0, 0},
      {32767, 32767, 32766 / 3, 2, 2, 5462, 5462},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", hall " << c.hall);
    LayoutFixture f;
    f.Window(c.width, c.height);
    f.Bounds(c.hall, c.hall);
    f.maze.LayoutMaze(f.window);
    // Both picture sizes are -1 because no picture is listed.
    EXPECT_EQ(Geometry::Of(f.maze), (Geometry{static_cast<std::int16_t>(c.hall), c.marginX,
                                              c.marginY, -1, -1, c.cols, c.rows, false}));
    EXPECT_EQ(f.random.Draws(), 0);  // equal bounds draw nothing
    EXPECT_TRUE(f.window.Calls.empty());
  }
}

// The hall width is the lower bound plus a whole number drawn below the difference: for 6 and 30
// with u = 0.5, 6 + 12 = 18. For 12 and 8 with u = 0.3, -1.2 rounds down to -2 and gives 10; with
// u = 0.9 the expected step is -5, not -4, and gives 7.
TEST(LayoutMazeTest, DrawsTheHallWidthBelowTheUpperBound) {
  struct Case {
    int minHall, maxHall;
    float u;
    std::int16_t hall;
  };
  const std::vector<Case> cases = {
      {6, 30, 0.0f, 6},
      {6, 30, 0.5f, 18},
      {6, 30, kAlmostOne, 29},  // never 30
      {1, 2, kAlmostOne, 1},
      // Inverted bounds draw RandomBelow(-4): 7, 9, 10, 11 or 12, never 8.
      {12, 8, 0.0f, 12},
      {12, 8, 0.1f, 11},
      {12, 8, 0.3f, 10},
      {12, 8, 0.6f, 9},
      {12, 8, 0.9f, 7},
      {12, 8, kAlmostOne, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bounds " << c.minHall << " " << c.maxHall << ", u " << c.u);
    LayoutFixture f;
    f.Window(1024, 768);
    f.Bounds(c.minHall, c.maxHall);
    f.random.Push(c.u);
    f.maze.LayoutMaze(f.window);
    EXPECT_FALSE(f.maze.Layout().MazeSkipped);
    EXPECT_EQ(f.maze.Layout().HallWidth, c.hall);
    // Just the hall-width draw: with no picture listed, there is no second one.
    EXPECT_EQ(f.random.Draws(), 1);
  }
}

// A window without area, and a hall width that leaves fewer than two cells across, skip this
// maze. The last maze's geometry stays for its repaints.
TEST(LayoutMazeTest, UnusableLayoutsSkipAndKeepThePreviousGeometry) {
  struct Case {
    const char* what;
    int width, height, minHall, maxHall;
    std::vector<float> script;
    int draws;  // the hall-width draw happens only in a window with area
  };
  // Cells across are again size / hall - 1: a hall of 29999 in 1024 pixels gives about -0.97, and
  // 24 pixels at hall 16 give 0.5, which rounds to 0. Both are below the two cells a maze needs.
  const std::vector<Case> cases = {
      {"0 x 0 window", 0, 0, 6, 30, {}, 0},
      {"no width", 0, 768, 6, 30, {}, 0},
      {"no height", 1024, 0, 6, 30, {}, 0},
      {"negative width", -5, 768, 6, 30, {}, 0},
      {"no width, bounds below 1", 0, 768, -5, 30, {}, 0},
      {"hand-edited -5 and 30000 drawing 29999", 1024, 768, -5, 30000, {kAlmostOne}, 1},
      {"bounds 32767 and -32768 drawing 32767", 1024, 768, 32767, -32768, {0.0f}, 1},
      {"inverted 32767 and 1 drawing 32767", 1024, 768, 32767, 1, {0.0f}, 1},
      {"1 and 30000 drawing 29999", 1024, 768, 1, 30000, {kAlmostOne}, 1},
      {"one column", 2, 768, 1, 1, {}, 0},
      {"one column at bounds 0, raised to 1", 2, 768, 0, 0, {}, 0},
      {"one row", 1024, 39, 16, 16, {}, 0},  // 1.44 rows
      {"half a cell across", 24, 768, 16, 16, {}, 0},
      {"32767 x 1", 32767, 1, 1, 1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutFixture f;
    // A previous maze, laid out normally.
    f.Window(1024, 768);
    // Equal bounds draw nothing, so the draw count checked at the end belongs to the second layout
    // alone.
    f.Bounds(16, 16);
    f.maze.LayoutMaze(f.window);
    ASSERT_FALSE(f.maze.Layout().MazeSkipped);
    Geometry before = Geometry::Of(f.maze);

    f.Window(c.width, c.height);
    f.Bounds(c.minHall, c.maxHall);
    for (float u : c.script) f.random.Push(u);
    f.maze.LayoutMaze(f.window);
    // The flag is the one field a skipped layout may change; hall width, grid, margins and picture
    // size must all still be those of the 1024 x 768 maze.
    before.MazeSkipped = true;
    EXPECT_EQ(Geometry::Of(f.maze), before);
    EXPECT_EQ(f.random.Draws(), c.draws);
    EXPECT_TRUE(f.window.Calls.empty());
  }
}

// Bounds edited below 1 draw the hall width as any other bounds do; a width below 1 is
// raised to 1, and the maze is laid out as for that width.
TEST(LayoutMazeTest, HallWidthsBelowOneAreRaisedToOne) {
  struct Case {
    const char* what;
    int minHall, maxHall;
    std::vector<float> script;
    // The width after raising, which is also used as both bounds of the reference maze.
    std::int16_t hall;
    int draws;
  };
  // The last case draws -32769, one below the 16-bit range. It must be raised to 1 before it is
  // narrowed, since as a 16-bit value it would wrap to 32767 and the maze would be skipped.
  const std::vector<Case> cases = {
      {"lower bound -5 drawing -5", -5, 30, {0.0f}, 1, 1},
      {"lower bound -5 drawing 29", -5, 30, {kAlmostOne}, 29, 1},
      {"upper bound -5 drawing 6", 6, -5, {0.0f}, 6, 1},
      {"upper bound -5 drawing -6", 6, -5, {kAlmostOne}, 1, 1},
      {"bounds 0", 0, 0, {}, 1, 0},
      {"bounds -5", -5, -5, {}, 1, 0},
      {"hand-edited -5 and 30000 drawing -5", -5, 30000, {0.0f}, 1, 1},
      {"inverted 5 and 1 drawing 0", 5, 1, {kAlmostOne}, 1, 1},
      {"inverted 32767 and 1 drawing 0", 32767, 1, {kAlmostOne}, 1, 1},
      {"bounds 32767 and -32768 drawing -32769", 32767, -32768, {kAlmostOne}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Laying out a second maze with both bounds at the expected width gives the whole geometry to
    // compare with, so the table needs no columns or margins.
    LayoutFixture reference;
    reference.Window(1024, 768);
    reference.Bounds(c.hall, c.hall);
    reference.maze.LayoutMaze(reference.window);
    ASSERT_FALSE(reference.maze.Layout().MazeSkipped);

    LayoutFixture f;
    f.Window(1024, 768);
    f.Bounds(c.minHall, c.maxHall);
    for (float u : c.script) f.random.Push(u);
    f.maze.LayoutMaze(f.window);
    EXPECT_EQ(Geometry::Of(f.maze), Geometry::Of(reference.maze));
    EXPECT_EQ(f.random.Draws(), c.draws);
    EXPECT_TRUE(f.window.Calls.empty());
  }
}

TEST(LayoutMazeTest, ClearsMazeSkippedOnceTheLayoutIsUsable) {
  LayoutFixture f;
  // Bounds need no setting yet: a window without area is skipped before any hall width is drawn.
  f.Window(0, 0);
  f.maze.LayoutMaze(f.window);
  EXPECT_TRUE(f.maze.Layout().MazeSkipped);
  f.Window(1024, 768);
  f.Bounds(16, 16);
  f.maze.LayoutMaze(f.window);
  EXPECT_FALSE(f.maze.Layout().MazeSkipped);
  // Shows that the second layout wrote its geometry too and did not merely clear the flag.
  EXPECT_EQ(f.maze.Layout().MazeCols, 63);
}

TEST(LayoutMazeTest, PicksOnePictureOfTheList) {
  struct Case {
    const char* what;
    std::int16_t count;
    float u;             // the picture draw, after the hall-width draw
    const char* loaded;  // nullptr: no load
    std::int16_t width, height;
  };
  // The slot is the draw times the count, rounded down: 0.5 * 3 gives slot 1, 0.9 * 4 gives slot
  // 3, and nearly 1 * 150 gives 149, past the last slot, so nothing is loaded. A load that fails
  // or is too wide is still recorded as a call, but leaves both sizes at -1.
  const std::vector<Case> cases = {
      {"first of three", 3, 0.0f, "a.bmp", 100, 80},
      {"last of three", 3, kAlmostOne, "c.bmp", 30, 20},
      {"missing file", 3, 0.5f, "missing.bmp", -1, -1},
      {"too wide for 16 bits", 4, 0.9f, "huge.bmp", -1, -1},
      {"last slot of a hand-set list", 102, kAlmostOne, "slot101.bmp", 7, 5},
      {"index beyond the slots", 150, kAlmostOne, nullptr, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutFixture f;
    f.Window(1024, 768);
    f.Bounds(6, 30);
    Settings& s = f.settings;
    s.ImageFiles[0] = "a.bmp";
    s.ImageFiles[1] = "missing.bmp";
    s.ImageFiles[2] = "c.bmp";
    s.ImageFiles[3] = "huge.bmp";
    s.ImageFiles[101] = "slot101.bmp";
    // Set apart from the filled slots, so the count can claim more pictures than the list holds.
    s.ImageCount = c.count;
    f.window.Pictures["a.bmp"] = {100, 80};
    f.window.Pictures["c.bmp"] = {30, 20};
    // 40000 exceeds 32767, the largest width a 16-bit field can hold.
    f.window.Pictures["huge.bmp"] = {40000, 10};
    f.window.Pictures["slot101.bmp"] = {7, 5};
    // Draws are used in order. The hall width takes this one, 6 + 12 = 18, and the picture takes
    // the next; with equal bounds the picture would get this value instead.
    f.random.Push(0.5f);
    f.random.Push(c.u);
    f.maze.LayoutMaze(f.window);

    // The picture draw happens even when its index turns out to lie beyond the slots.
    EXPECT_EQ(f.random.Draws(), 2);
    std::vector<SurfaceCall> expected;
    if (c.loaded) expected.push_back({SurfaceCall::Kind::LoadPicture, {}, c.loaded});
    EXPECT_EQ(f.window.Calls, expected);
    EXPECT_EQ(f.maze.Layout().ImageWidth, c.width);
    EXPECT_EQ(f.maze.Layout().ImageHeight, c.height);
  }
}

TEST(LayoutMazeTest, AnEmptyListDrawsNoPictureAndLeavesTheControlAlone) {
  for (int count : {0, -1, -32768}) {
    SCOPED_TRACE(testing::Message() << "count " << count);
    LayoutFixture f;
    f.Window(1024, 768);
    f.Bounds(6, 30);
    f.settings.ImageFiles[0] = "a.bmp";
    f.window.Pictures["a.bmp"] = {50, 40};
    // The previous maze showed a picture.
    f.settings.ImageCount = 1;
    f.maze.LayoutMaze(f.window);
    // Without a real size here, the -1 expected below could be left over from the start and would
    // not prove a reset.
    ASSERT_EQ(f.maze.Layout().ImageWidth, 50);
    // Drops the first layout's load, so that the check below sees the second layout alone.
    f.window.Calls.clear();

    f.settings.ImageCount = static_cast<std::int16_t>(count);
    f.maze.LayoutMaze(f.window);
    // The first layout drew twice, for the hall width and for the picture, even though a list of
    // one leaves no choice.
    EXPECT_EQ(f.random.Draws(), 2 + 1);  // this time the hall width only
    EXPECT_TRUE(f.window.Calls.empty());
    EXPECT_EQ(f.maze.Layout().ImageWidth, -1);
    EXPECT_EQ(f.maze.Layout().ImageHeight, -1);
  }
}

}  // namespace
}  // namespace halvick::test
