// The chooser's decisions as lines of text, one per decision: written by the recorder from real
// runs, read back by the replay test. A line is the decision's name, then the stretch's block
// size (-1 for none), the steps asked for and made, the nanoseconds, the memo filling's steps and
// windows and the size chosen after it, then "overdue" where it ended so; a period's line is
// "period", the period, the size that runs next and the size chosen.
#pragma once

#include <array>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/path_chooser.h"

namespace chooser_trace {

using turing::engine::ChooserDecision;
using turing::engine::ChooserEvent;

inline constexpr std::array<std::string_view, 8> kNames{"opened",   "ran",  "trial_on",  "beside",
                                                        "switched", "lost", "unsettled", "period"};

inline std::string_view NameOf(ChooserDecision d) { return kNames[static_cast<std::size_t>(d)]; }

inline std::string Format(const ChooserEvent& e) {
  char line[160];
  if (e.decision == ChooserDecision::kPeriod) {
    std::snprintf(line, sizeof line, "period %d %d %d", e.period, e.block_size, e.chosen);
  } else {
    std::snprintf(line, sizeof line,
                  "%s %d %" PRIu32 " %" PRIu32 " %" PRIu64 " %" PRIu64 " %" PRIu64 " %d",
                  std::string(NameOf(e.decision)).c_str(), e.block_size, e.asked, e.steps, e.ns,
                  e.filling.steps, e.filling.windows, e.chosen);
    if (e.overdue) return std::string(line) + " overdue";
  }
  return line;
}

// The event a line holds, or nothing for a line that is not one.
inline std::optional<ChooserEvent> Parse(const std::string& line) {
  char name[16] = {};
  ChooserEvent e;
  if (std::sscanf(line.c_str(), "%15s", name) != 1) return std::nullopt;
  if (std::string_view(name) == "period") {
    e.decision = ChooserDecision::kPeriod;
    if (std::sscanf(line.c_str(), "period %d %d %d", &e.period, &e.block_size, &e.chosen) != 3) {
      return std::nullopt;
    }
    return e;
  }
  std::size_t i = 0;
  while (i < kNames.size() && kNames[i] != name) ++i;
  if (i == kNames.size()) return std::nullopt;
  e.decision = static_cast<ChooserDecision>(i);
  if (std::sscanf(line.c_str(),
                  "%*s %d %" SCNu32 " %" SCNu32 " %" SCNu64 " %" SCNu64 " %" SCNu64 " %d",
                  &e.block_size, &e.asked, &e.steps, &e.ns, &e.filling.steps, &e.filling.windows,
                  &e.chosen) != 7) {
    return std::nullopt;
  }
  e.overdue = line.ends_with(" overdue");
  return e;
}

// Keeps the decisions while a machine runs and prints them after it, each line after `indent`:
// the time a decision took to print would go into the stretch after it, which the next reading
// of the clock times.
class Recorder final : public turing::engine::ChooserTrace {
 public:
  explicit Recorder(const char* indent = "") : indent_(indent) { events_.reserve(4096); }
  void Record(const ChooserEvent& event) override { events_.push_back(event); }
  void PrintAndForget() {
    for (const ChooserEvent& event : events_) {
      std::printf("%s%s\n", indent_, Format(event).c_str());
    }
    events_.clear();
  }

 private:
  const char* indent_;
  std::vector<ChooserEvent> events_;
};

}  // namespace chooser_trace
