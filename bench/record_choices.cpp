// Records the chooser's decisions on the corpus's machines, each run cold in one batch with the
// steady clock, as the lines the replay test reads. Usage: turing_record_choices TEXT [STEPS]
// runs the machines whose name contains TEXT (for STEPS steps, else the machine's own); each
// machine's lines follow a line "machine NAME".
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/corpus.h"
#include "core/cell_table.h"
#include "core/engine/path_chooser.h"
#include "core/machine_state.h"
#include "core/step_engine.h"
#include "tests/support/chooser_trace.h"

namespace {

class Printer final : public turing::engine::ChooserTrace {
 public:
  void Record(const turing::engine::ChooserEvent& event) override {
    std::printf("%s\n", chooser_trace::Format(event).c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: turing_record_choices TEXT [STEPS]\n");
    return 2;
  }
  const std::string_view wanted = argv[1];
  const long steps = argc > 2 ? std::atol(argv[2]) : 0;
  Printer printer;
  turing::CellTable rules;
  for (const known::Machine& machine : bench::kCorpus) {
    if (std::string_view(machine.name).find(wanted) == std::string_view::npos) continue;
    std::printf("machine %s\n", machine.name);
    known::Load(machine, rules);
    turing::ResetMachine();
    turing::StepEngine engine;
    engine.SetChooserTrace(&printer);
    (void)engine.Run(rules, steps > 0 ? static_cast<std::int32_t>(steps) : machine.steps);
  }
  return 0;
}
