#!/usr/bin/env bash
# Builds the Debian package of the Linux program from the release configuration and prints
# its name: build/release/packages/halvick-maze_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target halvick-maze
cd build/release
cpack -G DEB -B packages >/dev/null
ls "$PWD"/packages/halvick-maze_*.deb
