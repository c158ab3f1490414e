// Compiling the rule cells.
#include "compiled_rules.h"

#include <string_view>

namespace turing {

CompiledRules CompileRules(const CellReader& rules) {
  CompiledRules compiled;
  for (unsigned state = 0; state < kCompiledStates; ++state) {
    for (unsigned symbol = 0; symbol < 2; ++symbol) {
      const std::string_view text =
          rules.CellText(static_cast<int>(symbol) + 1, static_cast<int>(state) + 1);
      CompiledRule& r = compiled.rule[state * 2 + symbol];
      // The lookup's conversion of the third character succeeds exactly for a lone digit.
      if (text.size() < 3 || text[2] < '0' || text[2] > '9') continue;  // stays kFail
      r.write = text[0];
      r.next = static_cast<std::uint8_t>(text[2] - '0');
      const char move = text.size() >= 5 ? text[4] : '\0';
      r.move = static_cast<std::int8_t>(move == 'L' ? -1 : move == 'R' ? 1 : 0);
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

}  // namespace turing
