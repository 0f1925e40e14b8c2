#!/usr/bin/env bash
# Sets up the machine, builds every configuration and runs every test under CTest: the
# Windows saver with its tests and the core's tests cross-built for Windows, both under Wine;
# the Linux build, the plain Release build and the sanitizer build; then builds the fuzz
# target and the 32-bit Windows cross build of the core.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

# The Linux build first: a Win32 test compares the saver's screen with the Linux program's
# snapshot of the same seed.
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"

# The 32-bit Windows saver and its tests under Wine (a private prefix in the build tree, an
# Xvfb display per case); the .scr is left at build/win32/halvick-maze.scr.
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
ctest --preset win32

# The core's tests that build for Windows, cross-built and run under Wine as well.
cmake --preset mingw-tests >/dev/null
cmake --build --preset mingw-tests -j "$jobs"
ctest --preset mingw-tests

# The Linux build's tests.
ctest --preset linux -j "$jobs"

# The plain Release build; its tests include the Debian package's: lintian, and installing
# and purging it with apt in a fresh minimal system when run as root.
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The parser fuzzer must keep building; scripts/fuzz.sh runs it for a bounded time.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

# The core must build for 32-bit Windows with no platform header of its own.
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs"
echo "mingw core build: ok"
