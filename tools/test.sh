#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in an optimised build
# (which also builds the benchmark, without running it) and once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the engine's fuzz target for 30 seconds where clang has libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages "${turing_packages_build[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== optimised build =="
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTURING_SANITIZE=ON -DTURING_BUILD_BENCH=OFF
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

# The engine's fuzz target, briefly, where clang's libFuzzer is at hand.
echo "== libFuzzer: fast engine against the plain one =="
probe_dir=$(mktemp -d)
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  > "$probe_dir/probe.cpp"
if command -v clang++ >/dev/null &&
  clang++ -fsanitize=fuzzer "$probe_dir/probe.cpp" -o "$probe_dir/probe" 2>/dev/null; then
  CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTURING_SANITIZE=ON \
    -DTURING_FUZZ=ON -DTURING_BUILD_GUI=OFF -DTURING_BUILD_BENCH=OFF -DTURING_BUILD_TESTS=ON
  cmake --build build/fuzz -j "$jobs" --target engine_fuzz
  ./build/fuzz/tests/fuzz/engine_fuzz -seed=1 -max_total_time=30 -print_final_stats=1
else
  echo "clang's libFuzzer is not at hand; the fuzz target is skipped"
fi
rm -rf "$probe_dir"
