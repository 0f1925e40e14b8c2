/*
 * Sets up mazes of a chosen size for the tests and checks carved ones against the rules of a sound
 * maze. A test either lays a maze out through the engine or has a bare grid walled and given its
 * two openings by hand; carving happens elsewhere. The checker then reads the grid without
 * changing it, in passes over spare cells, single cells, shared sides and reachability, and
 * gathers faults and counts in one report. The later passes build on the open-cell and passage
 * counts of the earlier ones.
 */
#include "engine_fixture.h"

#include <bit>
#include <cstddef>
#include <sstream>

namespace halvick::test {

namespace {

constexpr std::int32_t kOutFlags = OutNorth | OutEast | OutSouth | OutWest;

std::string At(std::int32_t c, std::int32_t r) {
  std::ostringstream out;
  out << "(" << c << ", " << r << ")";
  return out.str();
}

// The cell on border side s of a cols x rows maze whose place along that border is drawn.
void DrawBorderCell(RandomDraws& draws, std::int32_t cols, std::int32_t rows, Direction s,
                    std::int16_t& x, std::int16_t& y) {
  // With 5 columns and 4 rows, side 1 draws y from 0 to 3 and fixes x at 4, while side 2 draws x
  // from 0 to 4 and fixes y at 3.
  const bool across = s == 0 || s == 2;  // north and south: the column is drawn
  const std::int32_t drawn = draws.RandomBelow(across ? cols : rows);
  x = static_cast<std::int16_t>(across ? drawn : (s == 1 ? cols - 1 : 0));
  y = static_cast<std::int16_t>(across ? (s == 2 ? rows - 1 : 0) : drawn);
}

}  // namespace

EngineFixture::EngineFixture(std::uint32_t seed, std::uint32_t stepInterval)
    : random({}, seed), yielder(stepInterval) {
  settings.RandomColors = false;
}

void EngineFixture::LayOut(std::int32_t cols, std::int32_t rows, std::int16_t hall) {
  settings.MinHallWidth = hall;
  settings.MaxHallWidth = hall;
  // The products are narrowed to 16 bits, so each must stay at or below 32767: at hall 10 that
  // allows 3275 columns, for 32760 pixels.
  maze.SetScreenPixels(static_cast<std::int16_t>((cols + 1) * hall),
                       static_cast<std::int16_t>((rows + 1) * hall));
  maze.LayoutMaze(window);
  maze.AllocateGrids();
}

void PrepareByHand(MazeGrid& grid, RandomDraws& draws, std::int32_t cols, std::int32_t rows) {
  grid.Allocate(cols, rows);
  grid.WallBorder();
  std::int16_t x = 0;
  std::int16_t y = 0;
  // The draws come in a fixed order, side, entrance place, exit place, so a scripted sequence must
  // list them that way.
  const auto s = static_cast<Direction>(draws.RandomBelow(4));
  DrawBorderCell(draws, cols, rows, s, x, y);
  grid.OpenEntrance(x, y, s);
  const auto t = static_cast<Direction>(Opposite(s));
  DrawBorderCell(draws, cols, rows, t, x, y);
  grid.OpenExit(x, y, t);
}

MazeReport CheckCarved(const MazeGrid& grid, const Block& block) {
  MazeReport report;
  auto fault = [&](const std::string& text) {
    // Faults past the twentieth are dropped, which keeps a badly broken maze from flooding the
    // failure message; the counts in the report still run on.
    if (report.Faults.size() < 20) report.Faults.push_back(text);
  };
  const std::int32_t cols = grid.Columns();
  const std::int32_t rows = grid.Rows();
  const MazeEnds& ends = grid.Ends();
  // Without this return the search below would mark its starting cell in an empty vector.
  if (cols < 1 || rows < 1) {
    fault("no maze cells");
    return report;
  }

  // Reads up to three columns and rows past the maze, so the grid must have been allocated with
  // that margin.
  for (std::int32_t c = 0; c < cols + 3; ++c) {
    for (std::int32_t r = 0; r < rows + 3; ++r) {
      if ((c >= cols || r >= rows) && grid.CellGrid(c, r) != 0)
        fault("spare cell " + At(c, r) + " set");
    }
  }

  std::int32_t exits = 0;
  for (std::int32_t c = 0; c < cols; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::int32_t word = grid.CellGrid(c, r);
      if (word & ExitCell) ++exits;
      if (block.Contains(c, r)) {
        // Only In and Out flags are compared here; a picture cell's walls are judged with the
        // shared sides.
        if ((word & (InFlags | kOutFlags)) != InNorth) fault("picture cell " + At(c, r) + " flags");
        continue;
      }
      ++report.OpenCells;
      if (std::popcount(static_cast<std::uint32_t>(word & InFlags)) != 1) {
        fault("cell " + At(c, r) + " has not exactly one In flag");
      }
      // The border sides of this cell.
      for (int d = 0; d < 4; ++d) {
        const std::int32_t nc = c + kStepX[d];
        const std::int32_t nr = r + kStepY[d];
        if (nc >= 0 && nc < cols && nr >= 0 && nr < rows) continue;
        const bool entrance = c == ends.EntranceX && r == ends.EntranceY && d == ends.EntranceSide;
        const bool exit = c == ends.ExitX && r == ends.ExitY && d == ends.ExitSide;
        std::int32_t expected = WallFlag(d);
        if (entrance) expected = InFlag(d);
        if (exit) expected = OutFlag(d);
        // Equality over all three flags of the side also catches a wall left standing in an
        // opening, or an opening flagged both ways.
        if ((word & (WallFlag(d) | InFlag(d) | OutFlag(d))) != expected) {
          fault("border side " + std::to_string(d) + " of " + At(c, r));
        }
      }
    }
  }
  if (exits != 1) fault("not exactly one exit cell");
  if (!(grid.CellGrid(ends.ExitX, ends.ExitY) & ExitCell)) fault("exit cell not flagged");

  // Shared sides: east and south of every cell.
  for (std::int32_t c = 0; c < cols; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      // Taking just two of the four directions visits each shared side once, so a passage is not
      // counted twice.
      for (int d = 1; d <= 2; ++d) {
        const std::int32_t nc = c + kStepX[d];
        const std::int32_t nr = r + kStepY[d];
        if (nc >= cols || nr >= rows) continue;
        const int o = Opposite(d);
        const std::int32_t a = grid.CellGrid(c, r);
        const std::int32_t b = grid.CellGrid(nc, nr);
        const std::int32_t sideA = a & (WallFlag(d) | InFlag(d) | OutFlag(d));
        const std::int32_t sideB = b & (WallFlag(o) | InFlag(o) | OutFlag(o));
        const bool pictureA = block.Contains(c, r);
        const bool pictureB = block.Contains(nc, nr);
        bool ok;
        if (pictureA && pictureB) {
          // Between two block cells nothing but the reserving InNorth.
          ok = (sideA & ~InNorth) == 0 && (sideB & ~InNorth) == 0;
        } else if (pictureA || pictureB) {
          // The picture's side may hold InNorth beside its wall, as when an open cell lies just
          // above it, so only the open cell's side must equal the bare wall flag.
          ok = (a & WallFlag(d)) && (b & WallFlag(o)) &&
               (pictureA ? sideB == WallFlag(o) : sideA == WallFlag(d));
        } else {
          const bool forward = sideA == OutFlag(d) && sideB == InFlag(o);
          const bool backward = sideA == InFlag(d) && sideB == OutFlag(o);
          const bool wall = sideA == WallFlag(d) && sideB == WallFlag(o);
          ok = forward || backward || wall;
          if (forward || backward) ++report.Passages;
        }
        if (!ok) fault("side " + std::to_string(d) + " of " + At(c, r));
      }
    }
  }

  // Every open cell can be reached from the entrance through passages.
  std::vector<char> seen(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
  // Cells are numbered column by column: with 4 rows, cell (2, 3) is 2 * 4 + 3 = 11, and 11 / 4
  // and 11 % 4 give 2 and 3 back.
  std::vector<std::int32_t> todo{ends.EntranceX * rows + ends.EntranceY};
  seen[static_cast<std::size_t>(todo[0])] = 1;
  std::int64_t reached = 0;
  while (!todo.empty()) {
    const std::int32_t at = todo.back();
    todo.pop_back();
    ++reached;
    const std::int32_t c = at / rows;
    const std::int32_t r = at % rows;
    for (int d = 0; d < 4; ++d) {
      const std::int32_t nc = c + kStepX[d];
      const std::int32_t nr = r + kStepY[d];
      // The entrance and exit carry In or Out flags on border sides, so without this test the
      // search would step outside the grid.
      if (nc < 0 || nc >= cols || nr < 0 || nr >= rows) continue;
      if (!(grid.CellGrid(c, r) & (InFlag(d) | OutFlag(d)))) continue;
      const auto next = static_cast<std::size_t>(nc * rows + nr);
      if (seen[next] || block.Contains(nc, nr)) continue;
      // Marked when pushed, not when popped, so a cell reachable from two neighbours is still
      // counted once.
      seen[next] = 1;
      todo.push_back(nc * rows + nr);
    }
  }
  if (reached != report.OpenCells) {
    fault("only " + std::to_string(reached) + " of " + std::to_string(report.OpenCells) +
          " cells reached from the entrance");
  }
  // Cells that are all joined by one passage fewer than their number form a tree, without loops:
  // 12 open cells need exactly 11.
  if (report.Passages != report.OpenCells - 1) {
    fault(std::to_string(report.Passages) + " passages for " + std::to_string(report.OpenCells) +
          " cells");
  }
  return report;
}

// An empty list gives an empty string.
std::string Join(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += "  " + f + "\n";
  return out;
}

}  // namespace halvick::test
