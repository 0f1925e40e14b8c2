#!/usr/bin/env bash
# Sets up the machine, builds the project and starts what exists so far: the one-maze
# program, which lays out, carves and solves one maze and prints what it measured.
# The full-screen saver comes with the platform bindings.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)"
exec build/linux/bench/one_maze "$@"
