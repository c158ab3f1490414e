#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in an optimised build
# (which also builds the benchmark, without running it, and runs the install, package and
# screen reader checks) and once under AddressSanitizer and UndefinedBehaviorSanitizer; checks
# the format and clang-tidy on our sources; then runs the engine's fuzz target for 30 seconds
# and the chooser's for 20, and checks the chooser's line coverage under fuzzing, where clang
# has libFuzzer; then builds the Windows program (and, once, the Qt it needs) and
# runs its tests under Wine, and what a Windows screen reader gets of it under Wine 10 in a
# Debian 13 root. Warnings in our code are errors.
#
# With --quick: only the optimised build and its tests that neither time anything nor need a
# display, Orca, an install or Wine; the contributor's loop between changes.
#
# Either way it fails when the run leaves files in the source tree outside build/: everything
# a build or a test writes belongs there.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# Files that git does not track, ignored ones too, outside build/.
untracked_outside_build() {
  git ls-files --others --directory -z -- . ':(exclude)build' 2>/dev/null | tr '\0' '\n' | sort
}
untracked_before=$(untracked_outside_build)
check_source_tree_clean() {
  local left
  left=$(comm -13 <(echo "$untracked_before") <(untracked_outside_build))
  if [ -n "$left" ]; then
    echo "The run left files in the source tree outside build/:"
    echo "$left" | sed 's/^/  /'
    exit 1
  fi
  echo "the source tree outside build/ is as the run found it"
}

if [ "${1:-}" = --quick ]; then
  ensure_packages "${turing_packages_quick[@]}"
  cmake --preset release
  cmake --build --preset release -j "$jobs"
  ctest --preset release -j "$jobs" -LE 'timing|install|orca|windows_platform'
  check_source_tree_clean
  exit 0
fi

ensure_packages "${turing_packages_build[@]}" "${turing_packages_windows[@]}"

echo "== optimised build =="
cmake --preset release
cmake --build --preset release -j "$jobs"
# Tests that depend on timing, and the install checks, run alone after the rest.
ctest --preset release -j "$jobs" -LE 'timing|install'
ctest --preset release -L 'timing|install'

echo "== format and clang-tidy =="
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null ||
  find core widgets window app tests bench -name '*.cpp' -o -name '*.h')
clang-format --dry-run -Werror "${sources[@]}"
# The Windows files are checked by the Windows build's compiler, not here.
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep -E '^(core|widgets|window|app)/.*\.cpp$' |
  grep -v -E '_windows\.cpp$')
tidy_log=$(mktemp)
if printf '%s\n' "${units[@]}" |
  xargs -P "$jobs" -n 4 clang-tidy -p build/release --quiet --warnings-as-errors='*' \
    >"$tidy_log" 2>&1; then
  echo "clang-tidy: no findings in ${#units[@]} files"
else
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated' "$tidy_log"
  echo "clang-tidy found something (above)"
  exit 1
fi
rm -f "$tidy_log"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" -LE timing
ctest --preset asan -L timing

# The fuzz targets, briefly, where clang's libFuzzer is at hand.
echo "== libFuzzer: fast engine against the plain one =="
probe_dir=$(mktemp -d)
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  > "$probe_dir/probe.cpp"
if command -v clang++ >/dev/null &&
  clang++ -fsanitize=fuzzer "$probe_dir/probe.cpp" -o "$probe_dir/probe" 2>/dev/null; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs"
  ./build/fuzz/tests/fuzz/engine_fuzz -seed=1 -max_total_time=30 -print_final_stats=1
  echo "== libFuzzer: the chooser under scripted costs, and its line coverage =="
  ./build/fuzz/tests/fuzz/chooser_fuzz -seed=1 -max_total_time=20 -print_final_stats=1
  bash tools/fuzz_coverage.sh 20
else
  echo "clang's libFuzzer is not at hand; the fuzz target is skipped"
fi
rm -rf "$probe_dir"

echo "== Windows: Qt for Windows, the program, its tests under Wine =="
windows_started=$SECONDS
bash tools/windows/build_qt.sh
export WINEPREFIX=$PWD/build/windows/wineprefix
mkdir -p "$WINEPREFIX"
# One Wine server for the whole run, started and warmed with its output away from ctest's pipes:
# Wine's helper processes keep the pipes they inherit open, and ctest then waits for them.
wineserver -p
tools/windows/wine_run.sh cmd /c exit </dev/null >/dev/null 2>&1
cmake --preset windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs" -LE 'timing|windows_platform'
ctest --preset windows -L timing -LE windows_platform
# The window's tests once more on the windows platform, on a display of their own.
source tests/support/display.sh
(start_display build/windows && ctest --preset windows -L windows_platform; status=$?
  kill "$xvfb"; exit $status)
# The Windows program from outside, then what a Windows user downloads and its round trip.
bash tests/windows/check_program.sh "$PWD/build/windows/turing-maschine.exe"
bash tools/windows/package.sh build/windows
bash tests/windows/check_installer.sh build/windows/packages/Turing-Maschine-*-setup.exe
# What a Windows screen reader gets of the downloaded program, read from outside under Wine 10
# in a Debian 13 root of its own (made once, then reused from the cache).
echo "== Windows: what a screen reader gets, under Wine 10 =="
bash tests/windows/check_screen_reader.sh build/windows/packages/Turing-Maschine
# And the end of a Windows session after a full-speed run, there too.
bash tests/windows/check_session_end.sh build/windows/packages/Turing-Maschine
wineserver -k || true
echo "the Windows part took $((SECONDS - windows_started)) s"
check_source_tree_clean
