#!/usr/bin/env bash
# The chooser's fuzz target, built with clang's coverage mapping and run for a while from an
# empty corpus with a fixed seed; fails where it covers less than 85 % of path_chooser.cpp's
# lines, so that a change that leaves part of the chooser out of the fuzzer's reach is seen.
# Usage: tools/fuzz_coverage.sh [SECONDS]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
out=build/coverage
rm -rf "$out"
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -I. -fsanitize=fuzzer -fprofile-instr-generate -fcoverage-mapping \
  tests/fuzz/chooser_fuzz.cpp core/engine/path_chooser.cpp core/engine/compiled_rules.cpp \
  -o "$out/chooser_fuzz"
LLVM_PROFILE_FILE="$out/run.profraw" "$out/chooser_fuzz" -seed=1 -max_total_time="$seconds" \
  "$out/corpus" 2>"$out/fuzz.log" || { tail -30 "$out/fuzz.log"; exit 1; }
llvm-profdata merge -sparse "$out/run.profraw" -o "$out/run.profdata"
llvm-cov report "$out/chooser_fuzz" -instr-profile="$out/run.profdata" \
  core/engine/path_chooser.cpp | tee "$out/report.txt"
# The line coverage is the report's last row's third percentage.
covered=$(awk '/^TOTAL/ {print $10}' "$out/report.txt" | tr -d '%')
echo "line coverage of path_chooser.cpp under fuzzing: $covered %"
awk -v c="$covered" 'BEGIN { exit !(c >= 85) }' || {
  echo "under 85 %: lines the fuzzer does not reach:"
  llvm-cov show "$out/chooser_fuzz" -instr-profile="$out/run.profdata" \
    core/engine/path_chooser.cpp | grep -E '^ +[0-9]+\| +0\|' || true
  exit 1
}
