// PrepareGrid: colours, the outer wall, the two openings and the picture block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/visible_colors.h"
#include "engine_fixture.h"
#include "maze/uniform_random.h"
#include "test_values.h"

namespace halvick::test {
namespace {

using Kind = SurfaceCall::Kind;

// 63 x 47 cells of 10 pixels with margins 7 and 6, as a 644 x 482 window lays them out. The
// grid starts out holding a finished maze (carved and walked, with a picture block), over
// which the next maze is laid out, so that preparation has old walls, passages, trail
// markers and a block to clear.
struct PrepareFixture : EngineFixture {
  static constexpr const char* kPicture = "picture.bmp";

  PrepareFixture() {
    settings.MinHallWidth = 10;
    settings.MaxHallWidth = 10;
    settings.SolutionDelay = 0;
    settings.ImageFiles[0] = kPicture;
    settings.ImageCount = 1;
    window.Pictures[kPicture] = {100, 80};
    maze.SetScreenPixels(644, 482);
    maze.LayoutMaze(window);
    maze.AllocateGrids();
    maze.PrepareGrid(window);
    maze.CarveMaze();
    maze.SolveMaze(window);
    NextMaze(-1, -1);
  }

  // Lays out the next maze, with a picture of width x height pixels (none that loads for a
  // negative width), and forgets the surface calls and the draws made so far.
  void NextMaze(int width, int height) {
    if (width < 0) {
      window.Pictures.erase(kPicture);
    } else {
      window.Pictures[kPicture] = {width, height};
    }
    maze.LayoutMaze(window);
    window.Calls.clear();
    drawsBefore = random.Draws();
  }

  int Draws() const { return random.Draws() - drawsBefore; }

  int drawsBefore = 0;

  // The outer wall of cell (c, r) alone.
  std::int32_t Border(std::int32_t c, std::int32_t r) const {
    std::int32_t word = 0;
    if (r == 0) word |= WallNorth;
    if (c == maze.Grid().Columns() - 1) word |= WallEast;
    if (r == maze.Grid().Rows() - 1) word |= WallSouth;
    if (c == 0) word |= WallWest;
    return word;
  }

  // The expected cell word after preparation, given the picture block.
  std::int32_t Expected(std::int32_t c, std::int32_t r, const Block& block) const {
    std::int32_t word = Border(c, r);
    const MazeEnds& ends = maze.Grid().Ends();
    if (c == ends.EntranceX && r == ends.EntranceY) {
      word = (word & ~WallFlag(ends.EntranceSide)) | InFlag(ends.EntranceSide);
    }
    if (c == ends.ExitX && r == ends.ExitY) {
      word = (word & ~WallFlag(ends.ExitSide)) | OutFlag(ends.ExitSide) | ExitCell;
    }
    if (block.Contains(c, r)) word |= InNorth;
    return word;
  }

  // Every cell, maze and spare, as preparation must leave it.
  void ExpectGrid(const Block& block = {}) const {
    int wrong = 0;
    const MazeGrid& grid = maze.Grid();
    for (std::int32_t c = 0; c < grid.Columns() + 3; ++c) {
      for (std::int32_t r = 0; r < grid.Rows() + 3; ++r) {
        const bool inMaze = c < grid.Columns() && r < grid.Rows();
        const std::int32_t expected = inMaze ? Expected(c, r, block) : 0;
        if (grid.CellGrid(c, r) != expected || grid.TrailGrid(c, r) != 0) {
          if (++wrong <= 5) {
            ADD_FAILURE() << "cell (" << c << ", " << r << "): " << grid.CellGrid(c, r)
                          << ", trail " << grid.TrailGrid(c, r) << ", expected " << expected;
          }
        }
      }
    }
  }
};

TEST(PrepareGridTest, RandomColoursTakeTwelveDrawsBeforeTheEntrance) {
  PrepareFixture f;
  f.settings.RandomColors = true;
  f.settings.KeepColorsVisible = false;                            // the draws as they come
  for (int k = 1; k <= 12; ++k) f.random.Push(Pick(k * 20, 255));  // red, green, blue each
  f.random.Push(Pick(1, 4));                                       // entrance on the east side
  f.random.Push(Pick(5, 47));                                      // entrance row
  f.random.Push(Pick(9, 47));                                      // exit row
  f.maze.PrepareGrid(f.window);

  const Settings& s = f.settings;
  EXPECT_EQ(s.WallColor, 20 + 256 * 40 + 65536 * 60);
  EXPECT_EQ(s.BackgroundColor, 80 + 256 * 100 + 65536 * 120);
  EXPECT_EQ(s.AheadColor, 140 + 256 * 160 + 65536 * 180);
  EXPECT_EQ(s.BacktrackColor, 200 + 256 * 220 + 65536 * 240);
  EXPECT_EQ(f.Draws(), 15);
  EXPECT_EQ(f.maze.Grid().Ends().EntranceSide, 1);
  EXPECT_EQ(f.maze.Grid().Ends().EntranceY, 5);
  EXPECT_EQ(f.maze.Grid().Ends().ExitY, 9);
  const std::vector<SurfaceCall> calls = {{Kind::SetBackColor, {double(s.BackgroundColor)}, {}},
                                          {Kind::SetForeColor, {double(s.WallColor)}, {}},
                                          {Kind::SetPictureVisible, {0}, {}}};
  EXPECT_EQ(f.window.Calls, calls);
}

TEST(PrepareGridTest, ComponentsStayBelow255) {
  PrepareFixture f;
  f.settings.RandomColors = true;
  f.settings.KeepColorsVisible = false;
  for (int k = 0; k < 12; ++k) f.random.Push(kAlmostOne);
  f.maze.PrepareGrid(f.window);
  EXPECT_EQ(f.settings.WallColor, 254 + 256 * 254 + 65536 * 254);
  EXPECT_EQ(f.settings.BacktrackColor, 254 + 256 * 254 + 65536 * 254);
}

TEST(PrepareGridTest, FixedColoursDrawNothingAndReachTheWindow) {
  PrepareFixture f;
  const Settings defaults;
  f.maze.PrepareGrid(f.window);
  EXPECT_EQ(f.Draws(), 3);  // entrance side and cell, exit cell
  EXPECT_EQ(f.settings.WallColor, defaults.WallColor);
  EXPECT_EQ(f.settings.BackgroundColor, defaults.BackgroundColor);
  EXPECT_EQ(f.settings.AheadColor, defaults.AheadColor);
  EXPECT_EQ(f.settings.BacktrackColor, defaults.BacktrackColor);
  ASSERT_GE(f.window.Calls.size(), 2u);
  EXPECT_EQ(f.window.Calls[0], (SurfaceCall{Kind::SetBackColor, {0x400000}, {}}));
  EXPECT_EQ(f.window.Calls[1], (SurfaceCall{Kind::SetForeColor, {0x606060}, {}}));
}

MazeColors ColorsOf(const Settings& s) {
  return {s.WallColor, s.BackgroundColor, s.AheadColor, s.BacktrackColor};
}

// One maze of the program's own generator with a seed, carved, as a snapshot makes it.
struct SeededMaze {
  SeededMaze(std::uint64_t seed, bool keepVisible) : random(seed) {
    settings.KeepColorsVisible = keepVisible;
    random.Randomize();
    maze.SetScreenPixels(640, 400);
    maze.LayoutMaze(window);
    maze.AllocateGrids();
    maze.PrepareGrid(window);
    maze.CarveMaze();
  }
  std::vector<std::int32_t> Cells() const {
    const MazeGrid& grid = maze.Grid();
    return {grid.CellData(), grid.CellData() + grid.Words()};
  }

  Settings settings;
  UniformRandom random;
  CountingYielder yielder;
  NullSurface window;
  Maze maze{settings, random, yielder};
};

// Kept visible, the random colours are the draws moved by KeepVisible, after all twelve of
// them and without one more: the seed gives the same maze, cell for cell, either way.
TEST(PrepareGridTest, VisibleRandomColoursKeepTheDrawsAndTheMaze) {
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SeededMaze raw(seed, false), kept(seed, true);
    EXPECT_EQ(kept.Cells(), raw.Cells());
    EXPECT_EQ(kept.maze.Layout().HallWidth, raw.maze.Layout().HallWidth);
    EXPECT_EQ(kept.maze.RandomBelow(1 << 30), raw.maze.RandomBelow(1 << 30));

    const MazeColors colors = ColorsOf(kept.settings);
    EXPECT_EQ(colors, KeepVisible(ColorsOf(raw.settings)));
    EXPECT_GE(ContrastRatio(colors.Wall, colors.Background), kWallContrast.Ratio());
    EXPECT_GE(ContrastRatio(colors.Ahead, colors.Background), kMarkerContrast.Ratio());
    EXPECT_GE(ContrastRatio(colors.Backtrack, colors.Background), kMarkerContrast.Ratio());
    EXPECT_GE(ContrastRatio(colors.Ahead, colors.Backtrack), kMarkersApart.Ratio());
    if (seed == 11) {
      // The draws that gave walls 1.29:1 against the background.
      EXPECT_EQ(ColorsOf(raw.settings),
                (MazeColors{RgbColor(247, 153, 30), RgbColor(185, 146, 112), RgbColor(23, 202, 188),
                            RgbColor(107, 194, 150)}));
    }
  }
}

TEST(PrepareGridTest, StaticColoursAreNeverMoved) {
  PrepareFixture f;
  f.settings.RandomColors = false;
  f.settings.KeepColorsVisible = true;
  for (Color* color : {&f.settings.WallColor, &f.settings.BackgroundColor, &f.settings.AheadColor,
                       &f.settings.BacktrackColor}) {
    *color = RgbColor(90, 90, 90);
  }
  f.maze.PrepareGrid(f.window);
  EXPECT_EQ(ColorsOf(f.settings), (MazeColors{RgbColor(90, 90, 90), RgbColor(90, 90, 90),
                                              RgbColor(90, 90, 90), RgbColor(90, 90, 90)}));
}

TEST(PrepareGridTest, OpensTheEntranceAndTheExitOnOppositeBorders) {
  struct Case {
    Direction side;
    float entranceU, exitU;
    std::int16_t entranceX, entranceY, exitX, exitY;
  };
  const std::vector<Case> cases = {
      {0, 0.0f, kAlmostOne, 0, 0, 62, 46},           // north, then south
      {1, Pick(23, 47), kAlmostOne, 62, 23, 0, 46},  // east, then west
      {2, kAlmostOne, 0.0f, 62, 46, 0, 0},           // south, then north
      {3, 0.0f, 0.0f, 0, 0, 62, 0},                  // west, then east: corners
      {0, Pick(30, 63), Pick(30, 63), 30, 0, 30, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << ", entrance (" << c.entranceX << ", "
                                    << c.entranceY << ")");
    PrepareFixture f;
    ASSERT_EQ(f.maze.Grid().StackTop(), -1);  // the previous maze's carving is done
    f.random.Push(Pick(c.side, 4));
    f.random.Push(c.entranceU);
    f.random.Push(c.exitU);
    f.maze.PrepareGrid(f.window);

    const MazeGrid& grid = f.maze.Grid();
    EXPECT_EQ(grid.Ends().EntranceSide, c.side);
    EXPECT_EQ(grid.Ends().ExitSide, (c.side + 2) % 4);
    EXPECT_EQ(grid.Ends().EntranceX, c.entranceX);
    EXPECT_EQ(grid.Ends().EntranceY, c.entranceY);
    EXPECT_EQ(grid.Ends().ExitX, c.exitX);
    EXPECT_EQ(grid.Ends().ExitY, c.exitY);
    EXPECT_EQ(grid.CarveX(), c.entranceX);
    EXPECT_EQ(grid.CarveY(), c.entranceY);
    EXPECT_EQ(grid.StackTop(), 0);
    EXPECT_EQ(grid.ImageCol(), -1);
    EXPECT_EQ(grid.ImageRow(), -1);
    f.ExpectGrid();
  }
}

TEST(PrepareGridTest, ReservesAndCentresAFittingPicture) {
  struct Case {
    std::int16_t width, height;
    float colU, rowU;
    std::int16_t col, row;  // expected block position
    Block block;            // expected block
    float left, top;        // expected picture position
  };
  // 63 x 47 cells of 10 pixels with margins 7 and 6.
  const std::vector<Case> cases = {
      // 11 x 9 cells, the picture 5 pixels inside the block's corner.
      {100, 80, 0.0f, 0.0f, 3, 3, {3, 3, 11, 9}, 5 + 30 + 7, 5 + 30 + 6},
      {100, 80, kAlmostOne, kAlmostOne, 49, 35, {49, 35, 11, 9}, 5 + 490 + 7, 5 + 350 + 6},
      {100, 80, Pick(23, 47), Pick(16, 33), 26, 19, {26, 19, 11, 9}, 5 + 260 + 7, 5 + 190 + 6},
      // Odd sizes keep a half pixel.
      {101, 81, 0.0f, 0.0f, 3, 3, {3, 3, 11, 9}, 4.5f + 30 + 7, 4.5f + 30 + 6},
      // Just fits: 55.5 + 7 < 63, kc = 2.5 rounds to 2, the block 56 cells wide.
      {545, 80, kAlmostOne, 0.0f, 4, 3, {4, 3, 56, 9}, 7.5f + 40 + 7, 5 + 30 + 6},
      {549, 80, kAlmostOne, 0.0f, 4, 3, {4, 3, 56, 9}, 5.5f + 40 + 7, 5 + 30 + 6},
      // A picture of no height still gets one row.
      {100, 0, 0.0f, kAlmostOne, 3, 43, {3, 43, 11, 1}, 5 + 30 + 7, 5 + 430 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << " at u " << c.colU << ", " << c.rowU);
    PrepareFixture f;
    f.NextMaze(c.width, c.height);
    f.random.Push(0.0f);  // entrance north, at column 0
    f.random.Push(0.0f);
    f.random.Push(0.0f);  // exit at column 0
    f.random.Push(c.colU);
    f.random.Push(c.rowU);
    f.maze.PrepareGrid(f.window);

    EXPECT_EQ(f.Draws(), 5);
    EXPECT_EQ(f.maze.Grid().ImageCol(), c.col);
    EXPECT_EQ(f.maze.Grid().ImageRow(), c.row);
    const std::vector<SurfaceCall> calls = {{Kind::SetBackColor, {0x400000}, {}},
                                            {Kind::SetForeColor, {0x606060}, {}},
                                            {Kind::SetPictureTop, {c.top}, {}},
                                            {Kind::SetPictureLeft, {c.left}, {}},
                                            {Kind::SetPictureVisible, {1}, {}}};
    EXPECT_EQ(f.window.Calls, calls);
    f.ExpectGrid(c.block);
  }
}

TEST(PrepareGridTest, APictureThatDoesNotFitIsHiddenAndReservesNothing) {
  struct Case {
    std::int16_t width, height;
  };
  const std::vector<Case> cases = {
      {550, 80},                   // 56 + 7 is not below 63
      {700, 80},      {100, 390},  // 40 + 7 is not below 47
      {32767, 32767}, {0, 80},     // no picture: nothing to show
      {-1, -1},                    // the load failed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    PrepareFixture f;
    f.NextMaze(c.width, c.height);
    ASSERT_GE(f.maze.Grid().ImageCol(), 3);  // left over from the maze that showed a picture
    f.maze.PrepareGrid(f.window);
    EXPECT_EQ(f.Draws(), 3);
    EXPECT_EQ(f.maze.Grid().ImageCol(), -1);
    EXPECT_EQ(f.maze.Grid().ImageRow(), -1);
    ASSERT_EQ(f.window.Calls.size(), 3u);
    EXPECT_EQ(f.window.Calls[2], (SurfaceCall{Kind::SetPictureVisible, {0}, {}}));
    f.ExpectGrid();
  }
}

TEST(PrepareGridTest, DoesNothingWithoutGrids) {
  EngineFixture f;
  f.settings.MinHallWidth = 10;
  f.settings.MaxHallWidth = 10;
  f.maze.SetScreenPixels(640, 480);
  f.maze.LayoutMaze(f.window);
  ASSERT_EQ(f.maze.Layout().MazeCols, 63);
  f.maze.PrepareGrid(f.window);  // never allocated
  EXPECT_EQ(f.random.Draws(), 0);
  EXPECT_TRUE(f.window.Calls.empty());
}

}  // namespace
}  // namespace halvick::test
