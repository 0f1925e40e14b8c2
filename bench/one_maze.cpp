// Builds one maze in memory, the way the saver's run cycle does, and reports what the
// engine did: the maze's size, the solver walk's passes and moves, the solution's length,
// the time of each phase, the peak memory and the allocations made while carving and
// walking. Yields and drawing do nothing, so that the engine's own work can be timed and
// its instructions counted under callgrind.

#include <sys/resource.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "bench_support.h"
#include "display/solver_walk.h"
#include "engine/maze.h"
#include "maze/maze_grid.h"
#include "maze/uniform_random.h"
#include "pacing/engine_yields.h"
#include "reference_carver.h"
#include "settings/settings.h"

namespace {

// Every allocation of the program passes here, so that the phases that must not allocate
// can be checked.
std::int64_t g_allocations = 0;

}  // namespace

// Replaces the global allocation function for the whole program. A request for 0 bytes is raised
// to 1, because malloc(0) may return null and operator new must not; a null from malloc then means
// only that memory ran out, and becomes std::bad_alloc.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array counts as one allocation. As both forms take
// their memory from malloc, each delete below must hand it to free.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using halvick::Maze;
using halvick::MazeGrid;
using Clock = std::chrono::steady_clock;

// The values that hold when an option is not given. kUsage repeats them in its text, so a changed
// default must be changed there too.
struct Options {
  int Width = 1920;
  int Height = 1080;
  int Hall = 6;
  std::uint32_t Seed = 1;
  bool Reference = false;
};

// Printed as plain text or through a %s argument, never as a format string. The ranges it states
// are enforced in ParseOptions and have to agree with it.
const char kUsage[] =
    "Usage: one_maze [--width W] [--height H] [--hall N] [--seed S] [--reference]\n"
    "\n"
    "This program builds one maze in memory, away from any window, and reports what\n"
    "the engine did. It lays out a window of W x H pixels with a hall width of\n"
    "N pixels, prepares the grid, carves the maze and lets the solver walk it from the\n"
    "entrance to the exit, with no pauses and no drawing, then prints the maze's size, the\n"
    "walk's passes and moves, the solution's length, the time of each phase, the peak memory\n"
    "and how often carving and the walk allocated memory (they never should).\n"
    "\n"
    "  --width W    window width in pixels, 1 .. 32767 (default 1920)\n"
    "  --height H   window height in pixels, 1 .. 32767 (default 1080)\n"
    "  --hall N     hall width in pixels, 1 .. 32767 (default 6); the saver picks one at\n"
    "               random between two bounds, here both are N\n"
    "  --seed S     seed of the random sequence, 1 .. 2147483646 (default 1); the same seed\n"
    "               and sizes give the same maze\n"
    "  --reference  carve with the benchmarks' reference carver instead of the engine's\n"
    "               (the same maze, for comparing instruction counts), on a copy of the\n"
    "               prepared grid, which the walk then solves\n"
    "  --help       show this text\n";

// Accepts text only if the whole of it is one number within lo .. hi; on failure value is left
// untouched. With 1 .. 32767, "640" passes, while "" (no digits), "640x" (text left over) and
// "40000" (above hi) fail.
bool ParseNumber(const char* text, long lo, long hi, long& value) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
  value = v;
  return true;
}

// Returns 0 to go on, 1 after --help, 2 on a bad command line.
int ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 1;
    }
    if (arg == "--reference") {
      options.Reference = true;
      continue;
    }
    // The range for the three sizes, which ConfigureMaze narrows to 16-bit signed integers: 32767
    // is the largest that survives the cast.
    long lo = 1, hi = 32767;
    int* target = nullptr;
    if (arg == "--width") {
      target = &options.Width;
    } else if (arg == "--height") {
      target = &options.Height;
    } else if (arg == "--hall") {
      target = &options.Hall;
    } else if (arg == "--seed") {
      // The seed has its own upper bound and leaves target null, which sends the value to the
      // unsigned Seed field further down.
      hi = 2147483646;
    } else {
      std::fprintf(stderr, "one_maze: unknown option '%s'\n\n%s", argv[i], kUsage);
      return 2;
    }
    long value = 0;
    // The argument count is tested first, so argv[i + 1] is read only when a value follows. On
    // failure i still points at the option, which the message names.
    if (i + 1 >= argc || !ParseNumber(argv[i + 1], lo, hi, value)) {
      std::fprintf(stderr, "one_maze: %s needs a whole number from %ld to %ld\n", argv[i], lo, hi);
      return 2;
    }
    // Steps over the value just read, so that the loop does not take it for an option.
    ++i;
    if (target) {
      *target = static_cast<int>(value);
    } else {
      options.Seed = static_cast<std::uint32_t>(value);
    }
  }
  return 0;
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Megabytes(double bytes) { return bytes / (1024.0 * 1024.0); }

struct CarvingCounts {
  std::int64_t Passages = 0;     // Out flags between two cells
  std::int64_t EnteredOnce = 0;  // cells with exactly one In flag
};

// Reads the flags in each cell's word: bits 4 to 7 are the Out flags, bits 8 to 11 the In flags. A
// word of 0x130 adds popcount(0x30) = 2 to Passages and, with its single In flag, 1 to
// EnteredOnce.
CarvingCounts CountCarving(const MazeGrid& grid) {
  CarvingCounts counts;
  for (std::int32_t c = 0; c < grid.Columns(); ++c) {
    for (std::int32_t r = 0; r < grid.Rows(); ++r) {
      const auto word = static_cast<std::uint32_t>(grid.CellGrid(c, r));
      counts.Passages += std::popcount(word & 0xF0u);
      if (std::popcount(word & 0xF00u) == 1) ++counts.EnteredOnce;
    }
  }
  // Three cells in a row, for example, hold two Out flags between them and one at the exit: 3 - 1
  // = 2 passages.
  counts.Passages -= 1;  // the exit's opening carries an Out flag too
  return counts;
}

// The names are indexed by the direction's numeric value, so their order must follow the
// enumerators. A value outside 0 .. 3 gives "none" instead of reading past the table.
const char* SideName(halvick::Direction d) {
  static const char* const kNames[] = {"north", "east", "south", "west"};
  return d >= 0 && d < 4 ? kNames[d] : "none";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Turns the parse result into the exit status: 1 after --help becomes 0, 2 for a bad command
  // line becomes 1.
  if (const int parsed = ParseOptions(argc, argv, options); parsed != 0) return parsed - 1;

  halvick::Settings settings;
  halvick::UniformRandom random(options.Seed);
  halvick::bench::PacedStepYielder yielder;
  halvick::bench::DiscardSurface window;
  Maze maze(settings, random, yielder);
  halvick::bench::ConfigureMaze(settings, maze, window, options.Width, options.Height,
                                options.Hall);

  std::printf(
      "One maze built in memory, with no pauses and no drawing (see --help).\n\n");

  // Bound before the layout exists: the checks below read through this reference what LayoutMaze
  // and AllocateGrids have since set.
  const halvick::MazeLayout& layout = maze.Layout();
  const auto t0 = Clock::now();
  maze.LayoutMaze(window);
  if (layout.MazeSkipped) {
    std::printf("No maze fits a window of %d x %d pixels with a hall width of %d.\n", options.Width,
                options.Height, options.Hall);
    return 1;
  }
  const auto tLaid = Clock::now();
  const std::int64_t beforeGrids = g_allocations;
  maze.AllocateGrids();
  const std::int64_t gridAllocations = g_allocations - beforeGrids;
  // The same flag as after LayoutMaze, tested again because AllocateGrids raises it when the grids
  // cannot be had.
  if (layout.MazeSkipped) {
    std::printf("The grids for %d x %d cells do not fit in memory.\n", layout.MazeCols,
                layout.MazeRows);
    return 1;
  }
  // Stops before the grid is prepared, since the solver cannot walk a maze with a single row or
  // column.
  if (layout.MazeCols < 2 || layout.MazeRows < 2) {
    std::printf(
        "A window of %d x %d pixels with a hall width of %d gives %d x %d cells;\n"
        "the solver needs at least 2 x 2.\n",
        options.Width, options.Height, options.Hall, layout.MazeCols, layout.MazeRows);
    return 1;
  }
  const auto t1 = Clock::now();
  maze.PrepareGrid(window);
  const auto t2 = Clock::now();

  // The reference carver carves a copy of the prepared grid, which its own walk then
  // solves; the engine carves and walks its own.
  std::optional<halvick::bench::ReferenceCarver> reference;
  // The copies are made after PrepareGrid, so they start from the prepared state, and before the
  // counter is sampled, so their own allocations are not charged to carving or the walk.
  std::optional<MazeGrid> referenceGrid;
  std::optional<halvick::SolverWalk> referenceWalk;
  if (options.Reference) {
    reference.emplace(maze.Grid().Columns(), maze.Grid().Rows());
    referenceGrid.emplace(maze.Grid());
    referenceWalk.emplace(maze.Walk());
  }
  halvick::EngineYields yields(yielder);
  const std::int64_t beforeCarve = g_allocations;
  const auto t3 = Clock::now();
  // Either carver draws from random exactly where PrepareGrid left it, which is what lets both
  // make the same maze from one seed.
  if (reference) {
    reference->Carve(*referenceGrid, random);
  } else {
    maze.CarveMaze();
  }
  const auto t4 = Clock::now();
  const std::int64_t carveAllocations = g_allocations - beforeCarve;
  const MazeGrid& grid = reference ? *referenceGrid : maze.Grid();
  // Has to run between carving and the walk: the walk closes the two openings, and the count
  // relies on the exit's Out flag still being there. It also sits outside both timed spans.
  const auto carving = CountCarving(grid);

  const std::int64_t beforeWalk = g_allocations;
  const auto t5 = Clock::now();
  if (reference) {
    // Walks the grid the reference carver filled, with the layout and settings of the engine's
    // maze, so the trail lands in the grid that CountWalk reads below.
    referenceWalk->SolveMaze(*referenceGrid, layout, settings, yields, window);
  } else {
    maze.SolveMaze(window);
  }
  const auto t6 = Clock::now();
  const std::int64_t walkAllocations = g_allocations - beforeWalk;

  // Sampled after the walk, so the peak covers every phase, including the copies made for
  // --reference.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  const std::int64_t cells = grid.Cells();
  const auto walk = halvick::bench::CountWalk(grid);
  const halvick::MazeEnds& ends = grid.Ends();

  std::printf("Window:        %d x %d pixels, hall width %d, margins %d and %d, seed %u\n",
              options.Width, options.Height, layout.HallWidth, layout.MarginX, layout.MarginY,
              options.Seed);
  std::printf("Maze:          %d columns x %d rows = %lld cells\n", grid.Columns(), grid.Rows(),
              static_cast<long long>(cells));
  std::printf("Entrance:      cell (%d, %d) on the %s side; exit (%d, %d) on the %s side\n",
              ends.EntranceX, ends.EntranceY, SideName(ends.EntranceSide), ends.ExitX, ends.ExitY,
              SideName(ends.ExitSide));
  // The carving is judged by comparing EnteredOnce with the number of cells; one cell with no In
  // flag, or with two, is enough for the NOT message.
  std::printf("Carving:       %lld passages by the %s carver; %s\n",
              static_cast<long long>(carving.Passages), reference ? "reference" : "engine",
              carving.EnteredOnce == cells ? "every cell entered once"
                                           : "NOT every cell entered exactly once");
  std::printf("Solver walk:   %lld passes (%.2f per cell), %lld moves forward, %lld backed out\n",
              static_cast<long long>(walk.Passes),
              static_cast<double>(walk.Passes) / static_cast<double>(cells),
              static_cast<long long>(walk.Moves), static_cast<long long>(walk.BackUps));
  std::printf("Solution:      %lld cells from the entrance to the exit\n",
              static_cast<long long>(walk.PathCells));
  // Milliseconds times 1e6 are nanoseconds: 50 ms of carving over 2,000,000 cells prints as 25.0
  // ns per cell.
  std::printf(
      "Time:          layout %.3f ms, grids %.2f ms, preparation %.2f ms, carving %.2f ms,\n"
      "               walk %.2f ms (%.1f ns per cell carved, %.1f ns per walk pass)\n",
      Milliseconds(tLaid - t0), Milliseconds(t1 - tLaid), Milliseconds(t2 - t1),
      Milliseconds(t4 - t3), Milliseconds(t6 - t5),
      Milliseconds(t4 - t3) * 1e6 / static_cast<double>(cells),
      Milliseconds(t6 - t5) * 1e6 / static_cast<double>(walk.Passes));
  // Linux gives ru_maxrss in KiB, hence the factor of 1024: 51200 becomes 50.0 MiB. The second
  // figure covers the engine's own maze only, not the copies made for --reference.
  std::printf("Memory:        peak resident %.1f MiB, of which grids and stacks %.1f MiB\n",
              Megabytes(static_cast<double>(usage.ru_maxrss) * 1024.0),
              Megabytes(static_cast<double>(halvick::bench::GridBytes(maze))));
  std::printf(
      "Allocations:   %lld for the grids and stacks, %lld while carving, %lld during the walk\n",
      static_cast<long long>(gridAllocations), static_cast<long long>(carveAllocations),
      static_cast<long long>(walkAllocations));
  return 0;
}
