// The chooser's decisions recorded on real runs of corpus machines, replayed: the same stretches
// and answers must give the same decisions. A change of the policy fails here at its first
// different decision; recording again (bench/record_choices.cpp) shows the change as a diff of
// tests/core/data/chooser_decisions.txt.
#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine/path_chooser.h"
#include "tests/core/chooser_decisions.h"
#include "tests/support/chooser_trace.h"

namespace turing::engine {
namespace {

class LastDecision final : public ChooserTrace {
 public:
  void Record(const ChooserEvent& event) override { line = chooser_trace::Format(event); }
  std::string line;
};

struct Recorded {
  std::string machine;
  std::vector<std::string> lines;
};

std::vector<Recorded> Machines() {
  std::vector<Recorded> machines;
  std::istringstream in{std::string(kRecordedDecisions)};
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("machine ", 0) == 0) {
      machines.push_back({line.substr(8), {}});
    } else if (!line.empty() && !machines.empty()) {
      machines.back().lines.push_back(line);
    }
  }
  return machines;
}

TEST(ChooserReplay, RecordedRunsGiveTheSameDecisions) {
  const std::vector<Recorded> machines = Machines();
  ASSERT_FALSE(machines.empty());
  for (const Recorded& m : machines) {
    SCOPED_TRACE(m.machine);
    ASSERT_FALSE(m.lines.empty());
    PathChooser chooser;
    LastDecision last;
    chooser.SetTrace(&last);
    CompiledRules rules;
    chooser.Use(rules);
    for (std::size_t n = 0; n < m.lines.size(); ++n) {
      const std::string& recorded = m.lines[n];
      const auto e = chooser_trace::Parse(recorded);
      ASSERT_TRUE(e.has_value()) << "line " << n + 1 << " unreadable: " << recorded;
      if (e->decision == ChooserDecision::kPeriod) {
        ASSERT_TRUE(chooser.WantsTapePeriod()) << "line " << n + 1 << ": " << recorded;
        chooser.SetTapePeriod(e->period);
      } else {
        ASSERT_FALSE(chooser.WantsTapePeriod())
            << "line " << n + 1 << ": the period was asked before " << recorded;
        const PathChooser::Stretch s = chooser.Next();
        ASSERT_EQ(s.block_size, e->block_size) << "line " << n + 1 << ": " << recorded;
        ASSERT_EQ(s.steps, e->asked) << "line " << n + 1 << ": " << recorded;
        chooser.Account(e->steps, e->ns, e->filling, e->overdue);
      }
      ASSERT_EQ(last.line, recorded) << "line " << n + 1 << " of " << m.machine;
    }
  }
}

// The lines read back as they were written, so that a recording means what it says.
TEST(ChooserReplay, LinesReadBackAsWritten) {
  for (const Recorded& m : Machines()) {
    for (const std::string& line : m.lines) {
      const auto e = chooser_trace::Parse(line);
      ASSERT_TRUE(e.has_value()) << line;
      EXPECT_EQ(chooser_trace::Format(*e), line);
    }
  }
  EXPECT_FALSE(chooser_trace::Parse("chose 8 4096").has_value());
  EXPECT_FALSE(chooser_trace::Parse("ran 8 4096").has_value());
}

}  // namespace
}  // namespace turing::engine
