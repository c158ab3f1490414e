// Finds machines for the benchmark's corpus: random five-state machines (the start state Z0 as
// in the default program) that run 20 million steps without halting, failing or leaving the
// tape, and whose written tape keeps growing; each is classed by the period of its tape.
// Prints them as lines of bench/corpus.h. Usage: turing_find_machines [SEED [CANDIDATES]]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "core/cell_table.h"
#include "core/machine_state.h"
#include "core/rule_table.h"
#include "core/step_engine.h"
#include "core/turing_error.h"

namespace {

constexpr std::int32_t kSteps = 20000000;
constexpr std::size_t kPerClass = 6;

// The smallest period p (1 to 12) that the written part of the tape follows in at least 95 %
// of its cells, or 0.
int TapePeriod(std::size_t first, std::size_t last) {
  const std::string& t = turing::Tape;
  for (int p = 1; p <= 12; ++p) {
    std::size_t same = 0;
    std::size_t all = 0;
    for (std::size_t i = first; i + static_cast<std::size_t>(p) <= last; ++i, ++all) {
      if (t[i] == t[i + static_cast<std::size_t>(p)]) ++same;
    }
    if (all > 0 && same * 100 >= all * 95) return p;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned seed = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 1;
  const long candidates = argc > 2 ? std::atol(argv[2]) : 200000;
  std::mt19937 rng(seed);
  turing::CellTable rules;
  std::map<std::string, std::size_t> classes;
  for (long c = 0; c < candidates; ++c) {
    turing::FillDefaultProgram(rules);
    std::string text[5][2];
    for (int q = 0; q < 5; ++q) {
      for (int s = 0; s < 2; ++s) {
        text[q][s] = std::string(1, static_cast<char>('0' + rng() % 2)) + "," +
                     static_cast<char>('1' + rng() % 5) + "," + (rng() % 2 == 0 ? "L" : "R");
        rules.SetCellText(s + 1, q + 2, text[q][s]);
      }
    }
    turing::ResetMachine();
    try {
      // A machine whose tape has not grown after the first tenth is taken for a cycler.
      if (turing::RunStepsUpTo(rules, kSteps / 10).halted) continue;
      const std::size_t early_first = turing::Tape.find_first_not_of('0');
      if (early_first == std::string::npos ||
          turing::Tape.find_last_not_of('0') - early_first < 64) {
        continue;
      }
      if (turing::RunStepsUpTo(rules, kSteps - kSteps / 10).halted) continue;
    } catch (const turing::TuringError&) {
      continue;  // left the tape
    }
    const std::size_t first = turing::Tape.find_first_not_of('0');
    const std::size_t last = turing::Tape.find_last_not_of('0');
    if (first == std::string::npos || last - first < 300) continue;
    std::size_t ones = 0;
    for (std::size_t i = first; i <= last; ++i) ones += turing::Tape[i] == '1';
    const int period = TapePeriod(first, last);
    const bool sparse = ones * 10 < last - first;
    const std::string kind = sparse       ? "sparse"
                             : period > 0 ? "period " + std::to_string(period)
                                          : "irregular";
    if (classes[kind]++ >= kPerClass) continue;
    std::printf("    {\"%s %zu\", {{{\"0,1,S\", \"1,0,S\"}", kind.c_str(), classes[kind]);
    for (int q = 0; q < 5; ++q) {
      std::printf(", {\"%s\", \"%s\"}", text[q][0].c_str(), text[q][1].c_str());
    }
    std::printf("}}, %d},\n", kSteps);
    std::fflush(stdout);
  }
  std::fprintf(stderr, "classes:");
  for (const auto& [kind, n] : classes) std::fprintf(stderr, " %s=%zu", kind.c_str(), n);
  std::fprintf(stderr, "\n");
  return 0;
}
