#include "maze/maze.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace halvick {

double RoundHalfEven(double value) {
  const double down = std::floor(value);
  const double diff = value - down;
  if (diff < 0.5) return down;
  if (diff > 0.5) return down + 1;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

void WordGrid::Allocate(std::int32_t cols, std::int32_t rows) {
  Release();
  columns_ = cols + 3;
  stride_ = rows + 3;
  words_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(stride_), 0);
}

void WordGrid::Release() {
  std::vector<std::int32_t>().swap(words_);
  columns_ = 0;
  stride_ = 0;
}

void Maze::ResetRunState() {
  MarginX = 0;
  MarginY = 0;
  ImageWidth = 0;
  ImageHeight = 0;
  StackTop = 0;
  CarveX = 0;
  CarveY = 0;
  MazeSkipped = false;
  ImageCol = -1;
  ImageRow = -1;
  Phase = 1;
}

std::int32_t Maze::RandomBelow(std::int32_t n) {
  if (n == 0) return 0;
  const double u = random_.NextUniform();
  auto r = static_cast<std::int32_t>(std::floor(u * static_cast<double>(n)));
  if (r == n) r = n - 1;
  return r;
}

void Maze::PauseCounted(float count) {
  yielder_.PauseYield();
  // Same count as a float counter stepping by one up to count, but it also ends for
  // counts a float cannot step through.
  const auto passes = static_cast<std::int64_t>(std::min(std::ceil(double{count}), 4.0e18));
  for (std::int64_t k = 0; k < passes; ++k) {
    yielder_.PauseYield();
    yielder_.PauseYield();
    yielder_.PauseYield();
    yielder_.PauseYield();
  }
}

void Maze::ReleaseGrids() {
  CellGrid.Release();
  TrailGrid.Release();
  for (auto* stack : {&StackX, &StackY, &WalkX, &WalkY, &WalkTry}) {
    std::vector<std::int16_t>().swap(*stack);
  }
}

void Maze::AllocateGrids() {
  // Drop the previous maze first so that two mazes never have to fit in memory at once.
  ReleaseGrids();
  try {
    const auto entries =
        static_cast<std::size_t>(MazeCols + 2) * static_cast<std::size_t>(MazeRows + 2) + 1;
    CellGrid.Allocate(MazeCols, MazeRows);
    TrailGrid.Allocate(MazeCols, MazeRows);
    for (auto* stack : {&StackX, &StackY, &WalkX, &WalkY, &WalkTry}) stack->assign(entries, 0);
    return;
  } catch (const std::bad_alloc&) {
    // Out of memory.
  } catch (const std::length_error&) {
    // More entries than a vector can hold, as on 32-bit targets for the largest windows.
  }
  // Too large for this machine: idle like a window without area, with no half-made grids.
  ReleaseGrids();
  MazeCols = 0;
  MazeRows = 0;
  MazeSkipped = true;
}

}  // namespace halvick
