// The full refresh of the Qt binding's backing image at 3840 x 2160, hall width 6, timed in
// pairs with plain loops in the same process. Each iteration refreshes through the surface
// (clear, then DrawMaze through the shared raster) and runs the two plain loops on the same
// image, in an order that turns round from one iteration to the next:
//   plain_maze   clears the image with std::fill and walks the maze's cells as DrawMaze
//                does, writing each wall straight into the pixels (std::fill for a row, a
//                strided store for a column): no interface, no rounding, no clipping, no
//                poll, no dirty rectangle;
//   plain_spans  clears it and fills the same rectangles from a list recorded beforehand,
//                in the same order: the stores alone, without even the walk over the cells.
// Before timing, each loop's image is compared with the surface's pixel for pixel; the
// benchmark refuses to run if they differ. Reports the medians and the surface's ratio to
// each.

#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "display/marker_box.h"
#include "engine/maze.h"
#include "maze/cell_word.h"
#include "maze/uniform_random.h"
#include "bindings/qt/image_surface.h"
#include "settings/settings.h"

namespace {

using halvick::Color;
using halvick::Maze;
using halvick::Settings;
using halvick::UniformRandom;
using halvick::bench::ConfigureMaze;
using halvick::bench::DiscardSurface;
using halvick::bench::EmptyYielder;
using halvick::qt::ImageSurface;

constexpr int kWidth = 3840, kHeight = 2160, kHall = 6;

// One line or box as the pixels it covers, [Left, Right) x [Top, Bottom), already clipped.
struct Span {
  std::int32_t Left, Top, Right, Bottom;
  std::uint32_t Pixel;
};

// Records what DrawMaze asks for as spans of the image's pixels.
class SpanRecorder : public DiscardSurface {
 public:
  void DrawLine(float x1, float y1, float x2, float y2, Color color) override {
    const auto ax = Whole(x1), ay = Whole(y1), bx = Whole(x2), by = Whole(y2);
    Add(std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1, color);
  }
  void DrawBox(float x, float y, float dx, float dy, Color color) override {
    const auto ax = Whole(x), ay = Whole(y), bx = Whole(x + dx), by = Whole(y + dy);
    Add(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), color);
  }
  std::vector<Span> Spans;

 private:
  static std::int32_t Whole(float v) { return static_cast<std::int32_t>(std::lround(v)); }
  void Add(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, Color color) {
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, kWidth);
    b = std::min(b, kHeight);
    if (l < r && t < b) Spans.push_back({l, t, r, b, ImageSurface::ToRgb(color)});
  }
};

// The plain loop: clear, then every span.
void PlainRefresh(std::uint32_t* pixels, std::size_t stride, std::uint32_t back,
                  const std::vector<Span>& spans) {
  std::fill(pixels, pixels + stride * kHeight, back);
  for (const Span& s : spans) {
    std::uint32_t* row = pixels + static_cast<std::size_t>(s.Top) * stride;
    if (s.Right - s.Left == 1) {
      for (std::int32_t y = s.Top; y < s.Bottom; ++y, row += stride) row[s.Left] = s.Pixel;
    } else {
      for (std::int32_t y = s.Top; y < s.Bottom; ++y, row += stride) {
        std::fill(row + s.Left, row + s.Right, s.Pixel);
      }
    }
  }
}

// The plain maze loop's boxes (the trail and end markers), rounded and clipped by hand.
struct PlainBoxes {
  std::uint32_t* Pixels;
  std::size_t Stride;
  void DrawBox(float x, float y, float dx, float dy, Color color) const {
    const auto ax = static_cast<std::int32_t>(x), ay = static_cast<std::int32_t>(y);
    const auto bx = static_cast<std::int32_t>(x + dx), by = static_cast<std::int32_t>(y + dy);
    const std::int32_t l = std::max(std::min(ax, bx), 0), r = std::min(std::max(ax, bx), kWidth);
    const std::int32_t t = std::max(std::min(ay, by), 0), b = std::min(std::max(ay, by), kHeight);
    const std::uint32_t pixel = ImageSurface::ToRgb(color);
    for (std::int32_t row = t; row < b; ++row) {
      std::fill(Pixels + static_cast<std::size_t>(row) * Stride + l,
                Pixels + static_cast<std::size_t>(row) * Stride + r, pixel);
    }
  }
};

// The plain maze loop: DrawMaze's walk over the cells, writing the pixels itself.
void PlainMaze(std::uint32_t* pixels, std::size_t stride, std::uint32_t back, const Maze& maze,
               const Settings& colors) {
  std::fill(pixels, pixels + stride * kHeight, back);
  const auto& layout = maze.Layout();
  const auto& grid = maze.Grid();
  const PlainBoxes plain{pixels, stride};
  const halvick::display::MarkerBoxes boxes(layout.MarginX, layout.MarginY, layout.HallWidth);
  const std::uint32_t wall = ImageSurface::ToRgb(colors.WallColor);
  const std::int64_t h = layout.HallWidth;
  const auto cellStride = static_cast<std::size_t>(grid.Stride());
  const std::int32_t* cells = grid.CellData();
  const std::int32_t* trail = grid.TrailData();
  std::int64_t x = layout.MarginX;
  for (std::int32_t c = 0; c < grid.Columns();
       ++c, x += h, cells += cellStride, trail += cellStride) {
    std::int64_t y = layout.MarginY;
    for (std::int32_t r = 0; r < grid.Rows(); ++r, y += h) {
      if (const std::int32_t v = trail[r]; v != 0) {
        const bool backtrack = v < 2000;
        boxes.Draw(plain, c, r,
                   static_cast<unsigned>(
                       v - (backtrack ? halvick::BacktrackMarker : halvick::AheadMarker)),
                   backtrack ? colors.BacktrackColor : colors.AheadColor);
      }
      const std::int32_t word = cells[r];
      std::uint32_t* corner =
          pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x);
      if (word & halvick::WallNorth) std::fill(corner, corner + h + 1, wall);
      if (word & halvick::WallSouth)
        std::fill(corner + h * static_cast<std::int64_t>(stride),
                  corner + h * static_cast<std::int64_t>(stride) + h + 1, wall);
      if (word & halvick::WallEast) {
        for (std::int64_t i = 0; i <= h; ++i)
          corner[i * static_cast<std::int64_t>(stride) + h] = wall;
      }
      if (word & halvick::WallWest) {
        for (std::int64_t i = 0; i <= h; ++i) corner[i * static_cast<std::int64_t>(stride)] = wall;
      }
    }
  }
  const auto& ends = grid.Ends();
  boxes.Draw(plain, ends.EntranceX, ends.EntranceY, static_cast<unsigned>(ends.EntranceSide),
             colors.AheadColor);
  boxes.Draw(plain, ends.ExitX, ends.ExitY, static_cast<unsigned>(ends.ExitSide),
             colors.AheadColor);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_Refresh4K(benchmark::State& state) {
  Settings settings;
  UniformRandom random{1};
  EmptyYielder yielder;
  DiscardSurface window;
  Maze maze{settings, random, yielder};
  ConfigureMaze(settings, maze, window, kWidth, kHeight, kHall);
  maze.LayoutMaze(window);
  maze.AllocateGrids();
  maze.PrepareGrid(window);
  maze.CarveMaze();

  SpanRecorder recorder;
  maze.DrawMaze(recorder);

  ImageSurface surface;
  surface.SetBackColor(settings.BackgroundColor);
  surface.Resize(kWidth, kHeight);
  surface.SetPaintHandler([&] { maze.DrawMaze(surface); });
  // The very image the surface draws into; it is never shared, so writing it detaches nothing.
  QImage& image = const_cast<QImage&>(surface.Image());
  auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
  const auto stride = static_cast<std::size_t>(image.bytesPerLine()) / sizeof(std::uint32_t);
  const std::uint32_t back = ImageSurface::ToRgb(settings.BackgroundColor);

  // Each plain loop draws exactly what the surface draws.
  surface.Refresh();
  const std::vector<std::uint32_t> drawn(pixels, pixels + stride * kHeight);
  const auto same = [&] { return std::equal(drawn.begin(), drawn.end(), pixels); };
  PlainMaze(pixels, stride, back, maze, settings);
  if (!same()) return state.SkipWithError("the plain maze loop drew other pixels");
  PlainRefresh(pixels, stride, back, recorder.Spans);
  if (!same()) return state.SkipWithError("the plain span loop drew other pixels");

  using Clock = std::chrono::steady_clock;
  const auto time = [](auto&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  std::vector<double> surfaceMs, mazeMs, spansMs;
  int turn = 0;
  for (auto _ : state) {
    const auto runSurface = [&] { surfaceMs.push_back(time([&] { surface.Refresh(); })); };
    const auto runMaze = [&] {
      mazeMs.push_back(time([&] { PlainMaze(pixels, stride, back, maze, settings); }));
    };
    const auto runSpans = [&] {
      spansMs.push_back(time([&] { PlainRefresh(pixels, stride, back, recorder.Spans); }));
    };
    switch (turn++ % 3) {
      case 0:
        runSurface(), runMaze(), runSpans();
        break;
      case 1:
        runMaze(), runSpans(), runSurface();
        break;
      default:
        runSpans(), runSurface(), runMaze();
        break;
    }
    benchmark::DoNotOptimize(pixels[stride * kHeight / 2]);
    state.SetIterationTime(surfaceMs.back() / 1000);
  }
  const double surfaceMedian = Median(surfaceMs), mazeMedian = Median(mazeMs),
               spansMedian = Median(spansMs);
  state.counters["surface_ms"] = surfaceMedian;
  state.counters["plain_maze_ms"] = mazeMedian;
  state.counters["plain_spans_ms"] = spansMedian;
  state.counters["to_plain_maze"] = surfaceMedian / mazeMedian;
  state.counters["to_plain_spans"] = surfaceMedian / spansMedian;
  state.counters["draws"] = static_cast<double>(recorder.Spans.size());
}

BENCHMARK(BM_Refresh4K)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
