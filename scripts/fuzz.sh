#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build/fuzz and runs the registry file parser fuzzer for a bounded time.
# Usage: scripts/fuzz.sh [seconds]    (default 60)
# The corpus grows in build/fuzz/corpus/regfile_parser, seeded from fuzz/seeds/regfile_parser;
# a crash leaves its input in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [seconds]" >&2; exit 2 ;;
esac

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target regfile_parser_fuzz

corpus=build/fuzz/corpus/regfile_parser
artifacts=build/fuzz/artifacts
mkdir -p "$corpus" "$artifacts"

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
build/fuzz/fuzz/regfile_parser_fuzz \
  -max_total_time="$seconds" \
  -max_len=8192 \
  -dict=fuzz/regfile.dict \
  -print_final_stats=1 \
  -artifact_prefix="$artifacts/" \
  "$corpus" fuzz/seeds/regfile_parser
