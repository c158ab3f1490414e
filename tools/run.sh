#!/usr/bin/env bash
# Installs what is missing, builds the program and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages "${turing_packages_run[@]}"

# A new build folder builds the program alone; one the test command made keeps its settings.
if [ -f build/release/CMakeCache.txt ]; then
  cmake build/release
else
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
fi
cmake --build build/release -j "$(nproc)" --target turing_maschine
exec ./build/release/app/turing-maschine "$@"
