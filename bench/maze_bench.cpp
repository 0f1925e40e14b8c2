// Benchmarks of the maze core at three window sizes with a hall width of 1 (319 x 179,
// 639 x 359 and 3839 x 2159 cells), yields and drawing discarded:
//   BuildMaze      layout, grids, preparation and carving: one whole new maze
//   CarveMaze      the engine's carving alone, on a saved prepared grid
//   ReferenceCarve the tight reference carver on the same grid and random sequence
//   SolveMaze      the solver walk at delay 0 on a saved carved grid
//   DrawMaze       the full repaint of a carved maze
// Each reports time_per_cell; SolveMaze also the time per pass and the walk's passes per
// cell, DrawMaze the drawing calls per cell.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "maze/maze.h"
#include "reference_carver.h"
#include "test_binding.h"

namespace {

using halvick::Maze;
using halvick::bench::ConfigureMaze;
using halvick::bench::DiscardSurface;
using halvick::bench::EmptyYielder;
using halvick::test::NullSurface;
using halvick::test::ScriptedUniform;

constexpr std::uint32_t kSeed = 12345;

// A maze of the benchmark's window size, laid out and prepared, with a copy of its
// prepared (and, on request, carved) grid to restore between iterations.
struct Fixture {
  ScriptedUniform random{{}, kSeed};
  EmptyYielder yielder;
  DiscardSurface window;
  Maze maze{random, yielder};
  std::vector<std::int32_t> prepared;
  std::vector<std::int32_t> carved;
  ScriptedUniform randomAfterPrepare;

  explicit Fixture(const benchmark::State& state) {
    ConfigureMaze(maze, window, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                  1);
    maze.LayoutMaze(window);
    maze.AllocateGrids();
    maze.PrepareGrid(window);
    prepared = Words(maze.CellGrid);
    randomAfterPrepare = random;
  }

  double Cells() const { return static_cast<double>(maze.MazeCols) * maze.MazeRows; }

  static std::vector<std::int32_t> Words(const halvick::WordGrid& grid) {
    return {grid.Data(), grid.Data() + grid.Size()};
  }
  static void Restore(halvick::WordGrid& grid, const std::vector<std::int32_t>& words) {
    std::copy(words.begin(), words.end(), grid.Data());
  }

  // Back to the state PrepareGrid left: the grid, the cursor on the entrance, the random
  // sequence where preparation left it.
  void RestorePrepared() {
    Restore(maze.CellGrid, prepared);
    maze.CarveX = maze.EntranceX;
    maze.CarveY = maze.EntranceY;
    maze.StackTop = 0;
    random = randomAfterPrepare;
  }

  void CarveOnce() {
    maze.CarveMaze();
    carved = Words(maze.CellGrid);
  }
};

// Time per unit of work (a cell, a pass): the iteration's time divided by units, shown with
// an SI prefix ("26.1ns"); in JSON output it is in seconds.
benchmark::Counter TimePer(double units) {
  return benchmark::Counter(
      units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BuildMaze(benchmark::State& state) {
  ScriptedUniform random({}, kSeed);
  EmptyYielder yielder;
  DiscardSurface window;
  Maze maze(random, yielder);
  ConfigureMaze(maze, window, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                1);
  for (auto _ : state) {
    maze.LayoutMaze(window);
    maze.AllocateGrids();
    maze.PrepareGrid(window);
    maze.CarveMaze();
    benchmark::DoNotOptimize(maze.CellGrid.Data());
    benchmark::ClobberMemory();
  }
  state.counters["time_per_cell"] = TimePer(static_cast<double>(maze.MazeCols) * maze.MazeRows);
}

void BM_CarveMaze(benchmark::State& state) {
  Fixture f(state);
  for (auto _ : state) {
    state.PauseTiming();
    f.RestorePrepared();
    state.ResumeTiming();
    f.maze.CarveMaze();
    benchmark::ClobberMemory();
  }
  state.counters["time_per_cell"] = TimePer(f.Cells());
}

void BM_ReferenceCarve(benchmark::State& state) {
  Fixture f(state);
  // Both carvers must make the very same maze from the same grid and random sequence, or
  // the comparison means nothing.
  f.CarveOnce();
  halvick::bench::ReferenceCarver carver(f.maze.MazeCols, f.maze.MazeRows);
  f.RestorePrepared();
  carver.Carve(f.maze.CellGrid, f.maze.EntranceX, f.maze.EntranceY, f.random);
  if (Fixture::Words(f.maze.CellGrid) != f.carved) {
    state.SkipWithError("the reference carver made a different maze from the engine's");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    f.RestorePrepared();
    state.ResumeTiming();
    carver.Carve(f.maze.CellGrid, f.maze.EntranceX, f.maze.EntranceY, f.random);
    benchmark::ClobberMemory();
  }
  state.counters["time_per_cell"] = TimePer(f.Cells());
}

void BM_SolveMaze(benchmark::State& state) {
  Fixture f(state);
  f.CarveOnce();
  f.maze.settings.SolutionDelay = 0;
  NullSurface surface;
  for (auto _ : state) {
    // The walk closes the two openings and writes the trail: start each walk from the
    // carved maze with an empty trail, as the run cycle does.
    state.PauseTiming();
    Fixture::Restore(f.maze.CellGrid, f.carved);
    std::fill_n(f.maze.TrailGrid.Data(), f.maze.TrailGrid.Size(), 0);
    state.ResumeTiming();
    f.maze.SolveMaze(surface);
    benchmark::ClobberMemory();
  }
  const auto walk = halvick::bench::CountWalk(f.maze);
  state.counters["time_per_cell"] = TimePer(f.Cells());
  state.counters["time_per_pass"] = TimePer(static_cast<double>(walk.Passes));
  state.counters["passes_per_cell"] = static_cast<double>(walk.Passes) / f.Cells();
}

void BM_DrawMaze(benchmark::State& state) {
  Fixture f(state);
  f.CarveOnce();
  NullSurface surface;
  for (auto _ : state) {
    f.maze.DrawMaze(surface);
    benchmark::ClobberMemory();
  }
  state.counters["time_per_cell"] = TimePer(f.Cells());
  state.counters["draws_per_cell"] =
      static_cast<double>(surface.Draws) / static_cast<double>(state.iterations()) / f.Cells();
}

// Window sizes in pixels; with a hall width of 1 the maze has one column and row fewer.
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"});
  b->Args({320, 180});
  b->Args({640, 360});
  b->Args({3840, 2160});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BuildMaze)->Apply(Sizes);
BENCHMARK(BM_CarveMaze)->Apply(Sizes);
BENCHMARK(BM_ReferenceCarve)->Apply(Sizes);
BENCHMARK(BM_SolveMaze)->Apply(Sizes);
BENCHMARK(BM_DrawMaze)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
