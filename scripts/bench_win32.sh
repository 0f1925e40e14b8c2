#!/usr/bin/env bash
# Measures the Win32 saver under Wine (figures for docs/performance.md): the pacing of pause
# yields (a Pause of 50000 and a solver try's pause), and the CPU that "/S" takes while the
# solver walks (sampled from /proc between 8 s and 28 s after the start, once carving and the
# 5 s show pause are over). Builds the win32 preset first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"

build=$PWD/build/win32
prefix=$build/wine-prefix
run=(bash tests/win32/wine_run.sh "$prefix")

echo "== pacing"
"${run[@]}" "@$build/bench/win32/halvick_win32_pacing.exe"

echo "== CPU of /S during the walk"
"${run[@]}" "@$build/tests/win32/halvick_wine_driver.exe" run-saver "@$build/halvick-maze.scr" 32 \
  >/dev/null &
runner=$!
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
pid=
for _ in $(seq 1 400); do
  pid=$(pgrep -f 'halvick-maze.scr" /S|halvick-maze.scr /S' | head -n1 || true)
  [ -n "$pid" ] && break
  sleep 0.05
done
if [ -z "$pid" ]; then
  echo "the saver did not start" >&2
  wait "$runner" || true
  exit 1
fi
server=$(pgrep -x wineserver | head -n1 || true)
sleep 8
hz=$(getconf CLK_TCK)
s0=$(ticks "$pid"); w0=$([ -n "$server" ] && ticks "$server" || echo 0); t0=$(date +%s.%N)
sleep 20
s1=$(ticks "$pid"); w1=$([ -n "$server" ] && ticks "$server" || echo 0); t1=$(date +%s.%N)
awk -v a="$s0" -v b="$s1" -v c="$w0" -v d="$w1" -v t0="$t0" -v t1="$t1" -v hz="$hz" 'BEGIN {
  secs = t1 - t0
  printf "saver process: %.1f %% of one core; wineserver: %.1f %% (over %.1f s)\n",
         100 * (b - a) / hz / secs, 100 * (d - c) / hz / secs, secs }'
wait "$runner"
