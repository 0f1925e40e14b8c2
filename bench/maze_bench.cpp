// Benchmarks of the maze core at three window sizes with a hall width of 1 (319 x 179,
// 639 x 359 and 3839 x 2159 cells), yields and drawing discarded:
//   BuildMaze      layout, grids, preparation and carving: one whole new maze
//   CarveMaze      the grid's carving alone, on a copy of a saved prepared grid
//   ReferenceCarve the tight reference carver on the same grid and random sequence
//   SolveMaze      the solver walk at delay 0 on a copy of a saved carved grid
//   DrawMaze       the full repaint of a carved maze
// Each reports time_per_cell; SolveMaze also the time per pass and the walk's passes per
// cell, DrawMaze the drawing calls per cell.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "bench_support.h"
#include "display/solver_walk.h"
#include "engine/maze.h"
#include "maze/maze_grid.h"
#include "maze/random_draws.h"
#include "maze/uniform_random.h"
#include "pacing/engine_yields.h"
#include "reference_carver.h"
#include "settings/settings.h"
#include "test_binding.h"

namespace {

using halvick::EngineYields;
using halvick::Maze;
using halvick::MazeGrid;
using halvick::RandomDraws;
using halvick::Settings;
using halvick::SolverWalk;
using halvick::UniformRandom;
using halvick::bench::ConfigureMaze;
using halvick::bench::DiscardSurface;
using halvick::bench::EmptyYielder;
using halvick::test::NullSurface;

constexpr std::uint64_t kSeed = 12345;

// A maze of the benchmark's window size, laid out and prepared by the engine, with a copy of
// its prepared grid and of the generator as preparation left them, for restoring between
// iterations; on request also the maze the engine carved from them. A benchmark works on its
// own copy of a grid, with the grid's and the walk's own operations.
struct Fixture {
  Settings settings;
  UniformRandom random{kSeed};
  halvick::bench::PacedStepYielder yielder;
  DiscardSurface window;
  Maze maze{settings, random, yielder};
  RandomDraws draws{random};
  EngineYields yields{yielder};
  MazeGrid prepared;
  MazeGrid carved;
  UniformRandom randomAfterPrepare;

  explicit Fixture(const benchmark::State& state) {
    ConfigureMaze(settings, maze, window, static_cast<int>(state.range(0)),
                  static_cast<int>(state.range(1)), 1);
    maze.LayoutMaze(window);
    maze.AllocateGrids();
    maze.PrepareGrid(window);
    prepared = maze.Grid();
    randomAfterPrepare = random;
  }

  double Cells() const { return static_cast<double>(prepared.Cells()); }

  // Back to the state PrepareGrid left: the grid with the cursor on the entrance, and the
  // random sequence where preparation left it. The grid must have the prepared one's size,
  // so that the copy reuses its storage.
  void RestorePrepared(MazeGrid& grid) {
    grid = prepared;
    random = randomAfterPrepare;
  }

  // The engine carves its prepared maze.
  void CarveOnce() {
    maze.CarveMaze();
    carved = maze.Grid();
  }

  static bool SameCells(const MazeGrid& a, const MazeGrid& b) {
    return a.Words() == b.Words() &&
           std::equal(a.CellData(), a.CellData() + a.Words(), b.CellData());
  }
};

// Time per unit of work (a cell, a pass): the iteration's time divided by units, shown with
// an SI prefix ("26.1ns"); in JSON output it is in seconds.
benchmark::Counter TimePer(double units) {
  return benchmark::Counter(
      units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BuildMaze(benchmark::State& state) {
  Settings settings;
  UniformRandom random(kSeed);
  EmptyYielder yielder;
  DiscardSurface window;
  Maze maze(settings, random, yielder);
  ConfigureMaze(settings, maze, window, static_cast<int>(state.range(0)),
                static_cast<int>(state.range(1)), 1);
  for (auto _ : state) {
    maze.LayoutMaze(window);
    maze.AllocateGrids();
    maze.PrepareGrid(window);
    maze.CarveMaze();
    benchmark::DoNotOptimize(maze.Grid().CellData());
    benchmark::ClobberMemory();
  }
  state.counters["time_per_cell"] = TimePer(static_cast<double>(maze.Grid().Cells()));
}

void BM_CarveMaze(benchmark::State& state) {
  Fixture f(state);
  MazeGrid grid = f.prepared;
  for (auto _ : state) {
    state.PauseTiming();
    f.RestorePrepared(grid);
    state.ResumeTiming();
    grid.CarveMaze(f.draws, f.yields);
    benchmark::ClobberMemory();
  }
  state.counters["time_per_cell"] = TimePer(f.Cells());
}

void BM_ReferenceCarve(benchmark::State& state) {
  Fixture f(state);
  // Both carvers must make the very same maze from the same grid and random sequence, or
  // the comparison means nothing.
  f.CarveOnce();
  halvick::bench::ReferenceCarver carver(f.prepared.Columns(), f.prepared.Rows());
  MazeGrid grid = f.prepared;
  f.RestorePrepared(grid);
  carver.Carve(grid, f.random);
  if (!Fixture::SameCells(grid, f.carved)) {
    state.SkipWithError("the reference carver made a different maze from the engine's");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    f.RestorePrepared(grid);
    state.ResumeTiming();
    carver.Carve(grid, f.random);
    benchmark::ClobberMemory();
  }
  state.counters["time_per_cell"] = TimePer(f.Cells());
}

void BM_SolveMaze(benchmark::State& state) {
  Fixture f(state);
  f.CarveOnce();
  f.settings.SolutionDelay = 0;
  NullSurface surface;
  MazeGrid grid = f.carved;
  SolverWalk walk = f.maze.Walk();
  for (auto _ : state) {
    // The walk closes the two openings and writes the trail: start each walk from the
    // carved maze with its empty trail, as the run cycle does.
    state.PauseTiming();
    grid = f.carved;
    state.ResumeTiming();
    walk.SolveMaze(grid, f.maze.Layout(), f.settings, f.yields, surface);
    benchmark::ClobberMemory();
  }
  const auto counts = halvick::bench::CountWalk(grid);
  state.counters["time_per_cell"] = TimePer(f.Cells());
  state.counters["time_per_pass"] = TimePer(static_cast<double>(counts.Passes));
  state.counters["passes_per_cell"] = static_cast<double>(counts.Passes) / f.Cells();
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
