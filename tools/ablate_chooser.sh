#!/usr/bin/env bash
# The chooser's ablation: each tuned value (or rule) changed in turn, in a copy of the tree, and
# the user-horizon benchmark run on each variant beside the unchanged chooser, so that every
# value's effect by kind of machine can be read off. Slow: each run takes minutes on two cores.
# Usage: tools/ablate_chooser.sh [HORIZON_MAX [PARALLEL]]   (default 2e8, 6 runs at once, on
# cores 0 to 2*PARALLEL-1)
# Writes build/ablation/NAME.txt per variant, "baseline-N" for the unchanged chooser.
set -euo pipefail
cd "$(dirname "$0")/.."
horizon=${1:-2e8}
parallel=${2:-6}
out=$PWD/build/ablation
src=$out/src
rm -rf "$out"
mkdir -p "$out/bin"
git worktree add --detach -q "$src" HEAD
trap 'git worktree remove --force "$src"' EXIT
file=$src/core/engine/path_chooser.cpp

# name|sed expression on path_chooser.cpp ("" for the baseline)
variants=(
  "baseline|"
  "share_ps 240|s/share_ps = 120;/share_ps = 240;/"
  "least_share 16|s/least_share = 32;/least_share = 16;/"
  "most_share 4|s/most_share = 2;/most_share = 4;/"
  "no largest first (dear_share 1)|s/dear_share = 8;/dear_share = 1;/"
  "no far ahead|s/far_ahead_eighths = 4;/far_ahead_eighths = 0;/"
  "trials after one stretch|s/if (now_.recent_count < 2 || now_.recent\[0\].steps/if (now_.recent_count < 1 || now_.recent[0].steps/"
  "no far behind|s/far_behind = 8;/far_behind = 100000;/"
  "verdict_pairs 1|s/verdict_pairs = 2;/verdict_pairs = 1;/"
  "trial_stretches 1|s/trial_stretches = 4;/trial_stretches = 1;/"
  "settled 4|s/settled = 16;/settled = 4;/"
  "judged_steps 2^14|s/judged_steps = 1U << 16;/judged_steps = 1U << 14;/"
  "retry_growth 4|s/retry_growth = 2;/retry_growth = 4;/"
  "stretch_part 8|s/stretch_part = 2;/stretch_part = 8;/"
  "no opening guess|s/long_opening_window = 80;/long_opening_window = 1000000;/;s/return kTuning.unfinished_opening_size;/return 0;/;s/return kTuning.outlasting_opening_size;/return 0;/"
  "long_opening_size 13|s/long_opening_size = 12;/long_opening_size = 13;/"
  "no given-way first|s/if (const int k = now_.gave_way; k != 0/if (const int k = 0; k != 0/"
  "overrun 2|s/overrun = 4;/overrun = 2;/"
  "opening_steps 2^11|s/opening_steps = 1U << 12;/opening_steps = 1U << 11;/"
  "first_stretch 2^13|s/first_stretch = 1U << 12;/first_stretch = 1U << 13;/"
  "probe: exact periods|s/kProbePairsPerMiss = 20;/kProbePairsPerMiss = 1000000;/"
  "stretch_growth 4|s/stretch_growth = 2;/stretch_growth = 4;/"
  "most_of 4 (a quarter)|s/most_of = 2;/most_of = 4;/"
  "dear_share 4|s/dear_share = 8;/dear_share = 4;/"
  "far_behind 4|s/far_behind = 8;/far_behind = 4;/"
  "long_opening_window 40|s/long_opening_window = 80;/long_opening_window = 40;/"
  "outlasting_opening_size 12|s/outlasting_opening_size = 10;/outlasting_opening_size = 12;/"
  "unfinished_opening_size 8|s/unfinished_opening_size = 7;/unfinished_opening_size = 8;/"
  "probe: 128 cells|s/kProbeCells = 256;/kProbeCells = 128;/"
  "probe: 4 periods, 48 cells|s/kProbePeriods = 3;/kProbePeriods = 4;/;s/kProbeLeast = 24;/kProbeLeast = 48;/"
  "baseline again|"
)

cmake -S "$src" -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DTURING_BUILD_GUI=OFF \
  -DTURING_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cp "$file" "$out/path_chooser.cpp.orig"
names=()
for v in "${variants[@]}"; do
  name=${v%%|*}
  expr=${v#*|}
  cp "$out/path_chooser.cpp.orig" "$file"
  if [ -n "$expr" ]; then
    sed -i "$expr" "$file"
    if cmp -s "$file" "$out/path_chooser.cpp.orig"; then
      echo "variant \"$name\" changed nothing: its expression no longer matches" >&2
      exit 1
    fi
  fi
  cmake --build "$out/build" -j "$(nproc)" --target turing_bench >/dev/null
  key=${name// /_}
  cp "$out/build/bench/turing_bench" "$out/bin/$key"
  names+=("$key")
done
cp "$out/path_chooser.cpp.orig" "$file"

# Runs, PARALLEL at a time, each on its own two cores.
i=0
for key in "${names[@]}"; do
  cores="$((2 * (i % parallel))),$((2 * (i % parallel) + 1))"
  TURING_HORIZON_MAX=$horizon taskset -c "$cores" "$out/bin/$key" \
    --benchmark_filter=BM_UserHorizon 2>/dev/null | grep -E '^(kind|[a-z ]+ +[0-9]e\+)' \
    >"$out/$key.txt" &
  i=$((i + 1))
  if [ $((i % parallel)) -eq 0 ]; then wait; fi
done
wait
for key in "${names[@]}"; do
  echo "== $key"
  cat "$out/$key.txt"
done
