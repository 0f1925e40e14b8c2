// The full refresh of the Qt binding's backing image on a 3840 x 2160 screen at a device pixel
// ratio of 2 (a maze laid out on 1920 x 1080 logical pixels, hall width 6, drawn through the
// raster's scale), beside the same maze at a ratio of 1 on the same device pixels with the
// hall width doubled (3840 x 2160, hall width 12): the same cells and the same device
// positions, the walls one device pixel wide instead of two. Both are timed in pairs in the
// same process, in an order that turns round from one iteration to the next. Reports the
// medians and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_support.h"
#include "engine/maze.h"
#include "maze/uniform_random.h"
#include "bindings/qt/image_surface.h"
#include "settings/settings.h"

namespace {

using halvick::Maze;
using halvick::Settings;
using halvick::UniformRandom;
using halvick::bench::ConfigureMaze;
using halvick::bench::DiscardSurface;
using halvick::bench::EmptyYielder;
using halvick::qt::ImageSurface;

// One carved maze of the logical size and hall width, and the surface that refreshes it at
// the scale.
struct Scene {
  Scene(int width, int height, int hall, double scale) {
    ConfigureMaze(settings, maze, window, width, height, hall);
    maze.LayoutMaze(window);
    maze.AllocateGrids();
    maze.PrepareGrid(window);
    maze.CarveMaze();
    surface.SetBackColor(settings.BackgroundColor);
    surface.Resize(width, height, scale);
    surface.SetPaintHandler([this] { maze.DrawMaze(surface); });
  }
  Settings settings;
  UniformRandom random{1};
  EmptyYielder yielder;
  DiscardSurface window;
  Maze maze{settings, random, yielder};
  ImageSurface surface;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_RefreshAtRatio2(benchmark::State& state) {
  Scene scaled(1920, 1080, 6, 2.0);
  Scene plain(3840, 2160, 12, 1.0);
  if (scaled.surface.Image().size() != plain.surface.Image().size() ||
      scaled.maze.Grid().Columns() != plain.maze.Grid().Columns() ||
      scaled.maze.Grid().Rows() != plain.maze.Grid().Rows()) {
    return state.SkipWithError("the two mazes differ in their device size or their cells");
  }
  using Clock = std::chrono::steady_clock;
  const auto time = [](ImageSurface& surface) {
    const auto start = Clock::now();
    surface.Refresh();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  std::vector<double> scaledMs, plainMs;
  int turn = 0;
  for (auto _ : state) {
    if (turn++ % 2 == 0) {
      scaledMs.push_back(time(scaled.surface));
      plainMs.push_back(time(plain.surface));
    } else {
      plainMs.push_back(time(plain.surface));
      scaledMs.push_back(time(scaled.surface));
    }
    benchmark::DoNotOptimize(scaled.surface.Image().constBits());
    benchmark::DoNotOptimize(plain.surface.Image().constBits());
    state.SetIterationTime(scaledMs.back() / 1000);
  }
  const double scaledMedian = Median(scaledMs), plainMedian = Median(plainMs);
  state.counters["ratio2_ms"] = scaledMedian;
  state.counters["ratio1_hall12_ms"] = plainMedian;
  state.counters["to_ratio1"] = scaledMedian / plainMedian;
}

BENCHMARK(BM_RefreshAtRatio2)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
