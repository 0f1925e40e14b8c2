#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/random_source.h"
#include "platform/surface.h"
#include "platform/yielder.h"
#include "settings/settings.h"

namespace halvick {

// A side of a cell and a move: 0 north, 1 east, 2 south, 3 west; -1 none.
using Direction = std::int16_t;

// Flags of the cell word. Each group is indexed by direction as a right shift of its
// north bit: the mask of side d is base >> d.
inline constexpr std::int32_t ExitCell = 0x0001;
inline constexpr std::int32_t OutNorth = 0x0080;
inline constexpr std::int32_t OutEast = 0x0040;
inline constexpr std::int32_t OutSouth = 0x0020;
inline constexpr std::int32_t OutWest = 0x0010;
inline constexpr std::int32_t InNorth = 0x0800;
inline constexpr std::int32_t InEast = 0x0400;
inline constexpr std::int32_t InSouth = 0x0200;
inline constexpr std::int32_t InWest = 0x0100;
inline constexpr std::int32_t WallNorth = 0x8000;
inline constexpr std::int32_t WallEast = 0x4000;
inline constexpr std::int32_t WallSouth = 0x2000;
inline constexpr std::int32_t WallWest = 0x1000;
inline constexpr std::int32_t InFlags = 0x0F00;  // any In flag: the cell is visited

inline constexpr std::int32_t OutFlag(int d) { return OutNorth >> d; }
inline constexpr std::int32_t InFlag(int d) { return InNorth >> d; }
inline constexpr std::int32_t WallFlag(int d) { return WallNorth >> d; }
inline constexpr int Opposite(int d) { return (d + 2) & 3; }

// Trail markers recorded by the solver walk: base + direction.
inline constexpr std::int32_t BacktrackMarker = 1024;
inline constexpr std::int32_t AheadMarker = 2048;

// Pause lengths of the run cycle.
inline constexpr float ShowPause = 50000;
inline constexpr float RestPause = 20000;

// A two-dimensional grid of cell words, column first, with three spare columns and rows
// beyond the maze that stay 0. Element (c, r) lies at c * Stride() + r.
class WordGrid {
 public:
  void Allocate(std::int32_t cols, std::int32_t rows);  // fresh, all 0; cols, rows >= 0
  void Release();

  std::int32_t& operator()(std::int32_t c, std::int32_t r) { return words_[Index(c, r)]; }
  std::int32_t operator()(std::int32_t c, std::int32_t r) const { return words_[Index(c, r)]; }

  std::int32_t Columns() const { return columns_; }  // MazeCols + 3
  std::int32_t Stride() const { return stride_; }    // MazeRows + 3
  std::int32_t* Data() { return words_.data(); }
  const std::int32_t* Data() const { return words_.data(); }
  std::size_t Size() const { return words_.size(); }

 private:
  std::size_t Index(std::int32_t c, std::int32_t r) const {
    return static_cast<std::size_t>(c) * static_cast<std::size_t>(stride_) +
           static_cast<std::size_t>(r);
  }

  std::vector<std::int32_t> words_;
  std::int32_t columns_ = 0;
  std::int32_t stride_ = 0;
};

// The one maze of a process: settings, run state, grids and stacks, and the engine and
// display procedures that work on them in place. The binding owns one; tests make their own.
class Maze {
 public:
  Maze(RandomSource& random, Yielder& yielder) : random_(random), yielder_(yielder) {}

  // --- Settings record ---
  Settings settings;

  // --- Run state ---
  std::int16_t ScreenPixelsX = 0;  // window size in pixels, measured on activation
  std::int16_t ScreenPixelsY = 0;
  std::int16_t HallWidth = 0;  // side of one cell in pixels
  std::int32_t MazeCols = 0;
  std::int32_t MazeRows = 0;
  std::int16_t MarginX = 0;  // pixel offset of the maze's left and top edges
  std::int16_t MarginY = 0;
  bool MazeSkipped = false;     // no maze can be laid out this cycle
  std::int16_t ImageWidth = 0;  // loaded picture size in pixels, -1 when none
  std::int16_t ImageHeight = 0;
  std::int16_t ImageCol = -1;  // first column and row of the picture block, -1 when none
  std::int16_t ImageRow = -1;
  std::int16_t EntranceX = 0;
  std::int16_t EntranceY = 0;
  Direction EntranceSide = 0;
  std::int16_t ExitX = 0;
  std::int16_t ExitY = 0;
  Direction ExitSide = 0;
  std::int16_t CarveX = 0;  // carving cursor
  std::int16_t CarveY = 0;
  std::int32_t StackTop = 0;  // cursor's entry in StackX/StackY; -1 when carving is done
  std::int16_t Phase = 1;     // 1 lay out, 2 carve, 3 show, 4 solve, else rest

  // --- Grids and stacks, replaced for every maze ---
  WordGrid CellGrid;
  WordGrid TrailGrid;                               // 0, BacktrackMarker + d or AheadMarker + d
  std::vector<std::int16_t> StackX, StackY;         // carving path
  std::vector<std::int16_t> WalkX, WalkY, WalkTry;  // solver path

  // --- Model ---
  // Start values of the run state (the settings are left alone).
  void ResetRunState();
  // A random integer in 0 .. n - 1 for n >= 1; 0 without a draw for n = 0.
  std::int32_t RandomBelow(std::int32_t n);
  // Yields 1 + 4 * ceil(count) times (once when count <= 0). Inline so that the walk's
  // pause of no length costs only its one yield.
  void Pause(float count) {
    if (count > 0) {
      PauseCounted(count);
    } else {
      yielder_.PauseYield();
    }
  }

  // --- Layout and picture choice ---
  void LayoutMaze(Surface& window);
  // Fresh zeroed grids and stacks for MazeCols x MazeRows. If they cannot be had (out of
  // memory, or more entries than the target can index), sets MazeSkipped, sets MazeCols and
  // MazeRows to 0 and leaves no grid behind.
  void AllocateGrids();

  // --- Grid preparation ---
  void PrepareGrid(Surface& window);

  // --- Carving ---
  void CarveMaze();
  Direction ChooseDirection();
  std::int32_t Backtrack();

  // --- Run cycle: never returns; the program ends from inside a yield ---
  [[noreturn]] void RunCycle(Surface& window);

  // --- Display ---
  void DrawMaze(Surface& window) const;
  void DrawPathMarker(Surface& window, std::int16_t c, std::int16_t r, Direction d,
                      Color color) const;
  void SolveMaze(Surface& window);
  void StepAhead(Surface& window, std::int32_t i);

  RandomSource& Random() { return random_; }
  Yielder& Yield() { return yielder_; }

 private:
  void PauseCounted(float count);  // Pause for count > 0
  void ReleaseGrids();

  RandomSource& random_;
  Yielder& yielder_;
};

// Rounds to the nearest whole number, halves to the even neighbour, whatever the
// floating-point environment says.
double RoundHalfEven(double value);

}  // namespace halvick
