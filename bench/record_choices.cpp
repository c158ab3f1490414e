// Records the chooser's decisions on the corpus's machines, each run cold in one batch with the
// steady clock, as the lines the replay test reads (tests/core/data/chooser_decisions.txt).
// Usage: turing_record_choices NAME... runs the machines of these names, in this order
// (TURING_CORPUS_SET=held-out: of the held-out set); each machine's lines follow a line
// "machine NAME". TURING_RECORD_STEPS runs each that many steps
// instead, in batches of 2^30 (to see the chooser at a user's horizon; not for the replay).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/corpus_kinds.h"
#include "core/cell_table.h"
#include "core/engine/path_chooser.h"
#include "core/machine_state.h"
#include "core/step_engine.h"
#include "core/turing_error.h"
#include "tests/support/chooser_trace.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: turing_record_choices NAME...\n");
    return 2;
  }
  chooser_trace::Recorder recorder;
  turing::CellTable rules;
  for (int arg = 1; arg < argc; ++arg) {
    const known::Machine* found = nullptr;
    for (const known::Machine& m : bench::Machines()) {
      if (std::string_view(m.name) == argv[arg]) found = &m;
    }
    if (found == nullptr) {
      std::fprintf(stderr, "no machine \"%s\" in the corpus\n", argv[arg]);
      return 2;
    }
    const known::Machine& machine = *found;
    std::printf("machine %s\n", machine.name);
    known::Load(machine, rules);
    turing::ResetMachine();
    turing::StepEngine engine;
    engine.SetChooserTrace(&recorder);
    const char* const steps = std::getenv("TURING_RECORD_STEPS");
    if (steps == nullptr) {
      (void)engine.Run(rules, machine.steps);
    } else {
      const auto total = static_cast<std::int64_t>(std::atof(steps));
      try {
        while (turing::StepCount < total) {
          const turing::RunResult r =
              engine.Run(rules, static_cast<std::int32_t>(
                                    std::min<std::int64_t>(1 << 30, total - turing::StepCount)));
          if (r.halted) break;
        }
      } catch (const turing::TuringError&) {
        std::printf("the tape's end\n");
      }
    }
    recorder.PrintAndForget();
  }
  return 0;
}
