#pragma once

// An engine with the test binding, mazes laid out through its own operations, and a checker
// of everything a carved maze must satisfy.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/maze.h"
#include "maze/maze_grid.h"
#include "maze/random_draws.h"
#include "settings/settings.h"
#include "test_binding.h"

namespace halvick::test {

struct EngineFixture {
  Settings settings;
  ScriptedUniform random;
  CountingYielder yielder;
  RecordingSurface window;
  Maze maze{settings, random, yielder};

  // The generator's seed once its script runs out, and the binding's carving steps per
  // StepYield call. Fixed colours.
  explicit EngineFixture(std::uint32_t seed = 1, std::uint32_t stepInterval = 1);

  // Lays out cols x rows cells of the given hall width (cols and rows 2 or more) and
  // allocates their grids, without preparing them: a window of (cols + 1) * hall x
  // (rows + 1) * hall pixels at equal hall-width bounds, which draws nothing unless a
  // picture is listed. The margins come to hall / 2, rounded half to even.
  void LayOut(std::int32_t cols, std::int32_t rows, std::int16_t hall = 10);
};

// Prepares a standalone grid of cols x rows cells as PrepareGrid does, for the sizes the
// engine never lays out (a single column or row): fresh cells, the outer wall, the entrance on
// a random side at a random place along it and the exit on the opposite side.
void PrepareByHand(MazeGrid& grid, RandomDraws& draws, std::int32_t cols, std::int32_t rows);

// A picture block: its first column and row and its size in cells; empty when Cols == 0.
struct Block {
  std::int32_t Col = 0, Row = 0, Cols = 0, Rows = 0;
  bool Contains(std::int32_t c, std::int32_t r) const {
    return c >= Col && c < Col + Cols && r >= Row && r < Row + Rows;
  }
};

struct MazeReport {
  std::vector<std::string> Faults;  // empty when the maze is sound
  std::int64_t Passages = 0;        // carved passages between two maze cells
  std::int64_t OpenCells = 0;       // cells that are not picture cells
};

// Checks a carved maze: the spare columns and rows are 0; every open cell has exactly one
// In flag; every shared side is a passage or a wall flagged on both cells (no flag at all
// between two picture cells); the border is walled but for the two openings; picture cells
// carry InNorth and no other In or Out flag; the passages join every open cell to the
// entrance.
MazeReport CheckCarved(const MazeGrid& grid, const Block& block = {});

// Faults rendered one per line, for a failure message.
std::string Join(const std::vector<std::string>& faults);

}  // namespace halvick::test
