#!/usr/bin/env bash
# Builds the benchmarks of the Linux configuration in their own build folder (build/bench,
# -O2 with debug info, tests left out), runs them, then counts instructions under callgrind
# and prints every figure that docs/performance.md records. Extra arguments go to maze_bench,
# e.g. --benchmark_filter=Carve or --benchmark_repetitions=5.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset linux -B build/bench -DHALVICK_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" >/dev/null
cmake --build build/bench -j "$(nproc)" --target maze_bench one_maze saver_bench refresh_bench \
  hidpi_bench halvick-maze wake_floor present_watch bare_window >/dev/null
bin=build/bench/bench

echo "== Machine"
echo "CPU:   $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "       family $(grep -m1 'cpu family' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), model $(grep -m1 '^model[[:space:]]*:' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "Cores: $(nproc)"
echo

echo "== Google Benchmark (hall width 1; time_per_cell is per maze cell)"
"$bin/maze_bench" "$@"
echo

echo "== One maze of 3839 x 2159 cells: peak memory and allocations"
"$bin/one_maze" --width 3840 --height 2160 --hall 1 --seed 1 | sed -n '/^Window/,$p'
echo

# Instructions counted by callgrind between entry and exit of one function, on a maze of
# 1919 x 1079 cells. Prints the total, then the part spent in the bodies of the benchmark's
# own (empty) yield and surface, which do not belong to the engine.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(--width 1920 --height 1080 --hall 1 --seed 1)
count() {  # count <name> <function pattern> [one_maze option]
  local out="$work/$1.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$2" \
    "$bin/one_maze" "${args[@]}" ${3:+"$3"} >"$work/$1.txt" 2>"$work/$1.log"
  callgrind_annotate --auto=no --threshold=100 "$out" >"$work/$1.ann" 2>/dev/null
  awk '
    /PROGRAM TOTALS/ { gsub(",", "", $1); total = $1 }
    /bench::EmptyYielder::|bench::PacedStepYielder::PauseYield|bench::DiscardSurface::/ { gsub(",", "", $1); binding += $1 }
    END { printf "%d %d\n", total, binding }' "$work/$1.ann"
}

echo "== Instructions under callgrind (one_maze ${args[*]})"
read -r carve carve_binding < <(count carve 'halvick::MazeGrid::CarveMaze*')
read -r ref ref_binding < <(count reference 'halvick::bench::ReferenceCarver::Carve*' --reference)
read -r walk walk_binding < <(count walk 'halvick::SolverWalk::SolveMaze*')
cells=$(awk '/^Maze:/ { print $NF == "cells" ? $(NF-1) : $NF }' "$work/carve.txt")
passes=$(awk '/^Solver walk:/ { print $3 }' "$work/walk.txt")
awk -v carve="$carve" -v cb="$carve_binding" -v ref="$ref" -v walk="$walk" -v wb="$walk_binding" \
  -v cells="$cells" -v passes="$passes" 'BEGIN {
    printf "cells %d, walk passes %d\n", cells, passes
    printf "CarveMaze:        %.1f instructions per cell (%.1f of them in the empty yield bodies)\n",
      carve / cells, cb / cells
    printf "reference carver: %.1f instructions per cell; engine / reference %.2f\n",
      ref / cells, carve / ref
    printf "SolveMaze:        %.1f instructions per pass, %.1f without the yield and surface bodies\n",
      walk / passes, (walk - wb) / passes
  }'
echo
echo "Hot spots of the walk (self instructions per function):"
sed -n '/file:function/,/^$/p' "$work/walk.ann" | sed -n '3,12p'
echo "Hot spots of CarveMaze (self instructions per function):"
sed -n '/file:function/,/^$/p' "$work/carve.ann" | sed -n '3,12p'

echo
echo "== The full refresh through the shared raster, in pairs with plain loops"
"$bin/refresh_bench"

echo
echo "== The Qt binding: the refresh, a pause, and the saver under Xvfb"
"$bin/saver_bench" build/bench/src/bindings/qt/halvick-maze
echo
echo "== The Qt saver at 1920 x 1080: CPU over the show pause and 60 s of the walk (beside a bare"
echo "   X11 loop waking 20 times a second), a key to the end"
python3 bench/saver_cpu.py build/bench/src/bindings/qt/halvick-maze --runs "${RUNS:-3}" \
  --floor "$bin/wake_floor"
echo
echo "== At a device pixel ratio of 2: the 4K refresh beside the same maze at 1, and the saver's"
echo "   CPU at 3840 x 2160 with Xft.dpi 192 beside 1920 x 1080, in turn with the same seed"
"$bin/hidpi_bench"
python3 bench/saver_cpu.py build/bench/src/bindings/qt/halvick-maze --hidpi --seed 5 \
  --runs "${RUNS:-3}"
echo
echo "== On two monitors of 1920 x 1080: the saver's CPU with a maze animating on each, beside one"
echo "   monitor, in turn with the same seed (and the bare X11 loop beside each)"
python3 bench/saver_cpu.py build/bench/src/bindings/qt/halvick-maze --two-monitors --seed 5 \
  --runs "${RUNS:-3}" --floor "$bin/wake_floor"
echo
echo "== The walk's presents from outside (X DAMAGE) at delays 150, 30 and 10 on a 60 Hz screen,"
echo "   the CPU beside bench/wake_floor at the saver's present rate, the first complete maze"
echo "   beside a bare Qt full-screen window, and VmHWM at 1920 x 1080 and 3840 x 2160 beside it;"
echo "   each walk's saver and bench/wake_floor on the last core"
python3 bench/present_bench.py build/bench/src/bindings/qt/halvick-maze --tools "$bin" \
  --rounds "${RUNS:-3}" --memory --core "$(($(nproc) - 1))"
echo
echo "== On Wayland, under a headless sway of one output: VmHWM at 1920 x 1080 and at 3840 x 2160"
echo "   at scale 2 beside a bare Qt full-screen window, and the CPU over 20 s of the walk at"
echo "   delays 150 and 10"
python3 bench/wayland_bench.py build/bench/src/bindings/qt/halvick-maze --bare "$bin/bare_window" \
  --rounds "${RUNS:-3}"
