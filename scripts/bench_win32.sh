#!/usr/bin/env bash
# Measures the Win32 saver under Wine (figures for docs/performance.md): the pacing of pause
# yields (a Pause of 50000 and a solver try's pause, with one maze and with two), and with
# bench/saver_cpu.py the CPU that "/S" takes at 1920 x 1080 over the show pause and 60 s of
# the walk (alone and with Wine's own processes of the prefix), beside a spinning loop and a
# bare X11 loop waking 20 times a second, and a key typed through X to the end of the
# process; then the same on two monitors of 1920 x 1080 beside one, in turn. RUNS=N repeats
# the saver's figures (3 by default), WALK=S sets the walk's seconds on two monitors (60).
# Builds the win32 preset first, and the reference loop in the linux preset.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"
# The reference beside the saver: a bare X11 loop, a Linux program.
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target wake_floor

build=$PWD/build/win32
prefix=$build/wine-prefix
run=(bash tests/bindings/win32/wine_run.sh "$prefix")

echo "== pacing"
"${run[@]}" "@$build/bench/win32/halvick_win32_pacing.exe"

echo "== /S at 1920 x 1080: CPU over the show pause and 60 s of the walk, a key to the end"
# In the prefix that wine_run.sh made for the pacing above, on an Xvfb of its own.
python3 bench/saver_cpu.py --wine "$prefix" "$build/halvick-maze.scr" --runs "${RUNS:-3}" \
  --floor "$PWD/build/linux/bench/wake_floor"

echo "== /S on two monitors of 1920 x 1080 beside one: CPU with a maze animating on each, in turn"
# Both in the prefix whose X11 driver reads the monitors through Xinerama (made here, with a
# check that Windows reports the two), which sees the one screen as one monitor.
"${run[@]}" --monitors 1920x1080+0+0,1920x1080+1920+0 \
  "@$build/tests/bindings/win32/halvick_wine_driver.exe" check-monitors "@$build/halvick-maze.scr"
python3 bench/saver_cpu.py --wine "$prefix-monitors" "$build/halvick-maze.scr" --two-monitors \
  --seed 5 --runs "${RUNS:-3}" --walk "${WALK:-60}" --floor "$PWD/build/linux/bench/wake_floor"
