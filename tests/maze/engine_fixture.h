#pragma once

// A maze with the test binding, and a checker of everything a carved maze must satisfy.

#include <cstdint>
#include <string>
#include <vector>

#include "maze/maze.h"
#include "test_binding.h"

namespace halvick::test {

struct EngineFixture {
  ScriptedUniform random;
  CountingYielder yielder;
  RecordingSurface window;
  Maze maze{random, yielder};

  EngineFixture() { maze.settings.RandomColors = false; }

  // A grid of cols x rows cells of the given hall width, allocated but not prepared.
  void Allocate(std::int32_t cols, std::int32_t rows, std::int16_t hall = 10) {
    maze.MazeCols = cols;
    maze.MazeRows = rows;
    maze.HallWidth = hall;
    maze.MarginX = 7;
    maze.MarginY = 9;
    maze.AllocateGrids();
  }
};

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
MazeReport CheckCarved(const Maze& maze, const Block& block = {});

// Faults rendered one per line, for a failure message.
std::string Join(const std::vector<std::string>& faults);

}  // namespace halvick::test
