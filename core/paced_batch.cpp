// A batch in parts with pauses.
#include "core/paced_batch.h"

#include <algorithm>

#include "core/machine_state.h"
#include "core/step_engine.h"

namespace turing {
namespace {

using Clock = std::chrono::steady_clock;

// Parts start small enough for the slowest path and adapt to take about a millisecond.
constexpr std::uint32_t kFirstPart = 1U << 16;
constexpr std::uint32_t kSmallestPart = kBlockBatchMinimum;
// Doubling from 2^16 lands exactly on 2^30, which still fits the int32_t cast below.
constexpr std::uint32_t kLargestPart = 1U << 30;
// Doubling a part under 500 µs or halving one just over 2000 µs both aim near 1000 µs, so the size
// doesn't swing back and forth.
constexpr auto kPartTooShort = std::chrono::microseconds(500);
constexpr auto kPartTooLong = std::chrono::microseconds(2000);

}  // namespace

bool RunPacedBatch(const CellReader& rules, BatchHooks& hooks, const BatchPacing& pacing) {
  const std::int32_t n = StepsPerTick;
  if (n <= 0) return false;
  auto remaining = static_cast<std::uint32_t>(n);
  std::uint32_t part = kFirstPart;
  Clock::time_point last_pause = Clock::now();
  Clock::time_point last_refresh = last_pause;
  while (remaining > 0) {
    const Clock::time_point part_start = Clock::now();
    const RunResult r = RunStepsUpTo(rules, static_cast<std::int32_t>(std::min(part, remaining)));
    // Subtracts the steps made, not those asked for, so a part that stops early loses none of the
    // batch.
    remaining -= static_cast<std::uint32_t>(r.steps);
    if (r.halted) return true;
    if (remaining == 0) break;
    const Clock::time_point now = Clock::now();
    const Clock::duration took = now - part_start;
    if (took < kPartTooShort && part < kLargestPart) {
      part *= 2;
    } else if (took > kPartTooLong && part > kSmallestPart) {
      part /= 2;
    }
    if (now - last_pause >= pacing.pause_every) {
      // A refresh is considered only when a pause is due, so it can come later than its interval
      // but never without a Pause right after it.
      if (now - last_refresh >= pacing.refresh_every) {
        hooks.Refresh();
        last_refresh = now;
      }
      if (!hooks.Pause()) return false;
      // Read again rather than taken from now, so time spent in Refresh and Pause doesn't count
      // towards the next interval.
      last_pause = Clock::now();
    }
  }
  return false;
}

}  // namespace turing
