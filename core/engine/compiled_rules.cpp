// Compiling the rule cells.
#include "core/engine/compiled_rules.h"

#include <optional>

#include "core/rule_table.h"

namespace turing::engine {

CompiledRules CompileRules(const CellReader& rules) {
  CompiledRules compiled;
  for (unsigned state = 0; state < kCompiledStates; ++state) {
    for (unsigned symbol = 0; symbol < 2; ++symbol) {
      const std::optional<TMachineAction> action =
          ParseRuleCell(rules.CellText(static_cast<int>(symbol) + 1, static_cast<int>(state) + 1));
      CompiledRule& r = compiled.rule[state * 2 + symbol];
      if (!action) continue;  // stays kFail: the lookup raises the cell's error
      r.write = action->WriteSymbol;
      r.next = action->NextState;
      r.move = static_cast<std::int8_t>(action->Move == 'L' ? -1 : action->Move == 'R' ? 1 : 0);
      if (r.next == 0) {
        r.kind = RuleKind::kHalt;
      } else if (r.next >= kCompiledStates) {
        r.kind = RuleKind::kFail;  // made exactly; the step after it fails
      } else if (r.next == state && r.move != 0) {
        r.kind = RuleKind::kRun;
      } else {
        r.kind = RuleKind::kStep;
      }
    }
  }
  return compiled;
}

}  // namespace turing::engine
