#!/usr/bin/env bash
# Builds the program and writes the README's picture, docs/maze.png: one finished maze of
# 960 x 540 pixels with fixed colours and seed, made by --snapshot with no display needed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target halvick-maze >/dev/null

# A settings folder of its own, so that the user's settings play no part.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME="$config" build/linux/src/bindings/qt/halvick-maze \
  --snapshot docs/maze.png --size 960x540 --seed 2026 --static-colors \
  --min-hall-width 12 --max-hall-width 13 --solution-delay 0
