#!/usr/bin/env bash
# Sets up the machine, builds the program and starts the saver full screen on the user's
# display: a key or a click ends it. Arguments go to the program instead ("/C" opens the
# settings dialog, "--window" a window of its own). On a machine with no display it says so
# and writes a snapshot of one finished maze instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target halvick-maze
program=build/linux/src/bindings/qt/halvick-maze

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  picture=build/linux/halvick-maze-snapshot.png
  echo "No display here (DISPLAY is not set): writing a snapshot of one maze instead."
  "$program" --snapshot "$picture" --size 1920x1080
  echo "Snapshot: $picture"
  exit 0
fi

if [ $# -eq 0 ]; then
  set -- /S
fi
exec "$program" "$@"
