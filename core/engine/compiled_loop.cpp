// The compiled loop.
#include "core/engine/compiled_loop.h"

#include <cassert>

#include "core/engine/run_scan.h"
#include "core/tape_length.h"

namespace turing::engine {

LoopStop RunCompiled(const CompiledRules& rules, bool cross_runs, char* tape, MachineRegisters& m,
                     std::uint32_t& budget) {
  // No step of the budget can reach an end of the tape: the head moves one cell a step.
  assert(m.head - 1 >= 0 && static_cast<std::int64_t>(budget) <= m.head - 1 &&
         static_cast<std::int64_t>(budget) <= kTapeLength - m.head);
  char* p = tape + (m.head - 1);
  unsigned q = m.state;
  std::uint32_t left = budget;
  LoopStop stop = LoopStop::kBudget;
  while (left > 0) {
    const unsigned symbol = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (symbol > 1) {
      stop = LoopStop::kExact;
      break;
    }
    const CompiledRule& r = rules.At(q, symbol);
    if (r.kind != RuleKind::kStep) [[unlikely]] {
      if (r.kind == RuleKind::kFail) {
        stop = LoopStop::kExact;
        break;
      }
      if (r.kind == RuleKind::kRun && cross_runs) {
        // Every cell of the run is read in this state and gets the same write and move.
        const char c = static_cast<char>('0' + symbol);
        const std::uint32_t length = RunLength(p, r.move, c, left);
        if (r.write != c) FillRun(p, r.move, r.write, length);
        p += static_cast<std::ptrdiff_t>(r.move) * length;
        left -= length;
        continue;
      }
      if (r.kind == RuleKind::kHalt) {
        *p = r.write;
        q = r.next;
        p += r.move;
        --left;
        stop = LoopStop::kHalt;
        break;
      }
    }
    *p = r.write;
    q = r.next;
    p += r.move;
    --left;
  }
  m.head = static_cast<std::int32_t>(p - tape) + 1;
  m.state = static_cast<std::uint8_t>(q);
  m.count += budget - left;
  budget = left;
  return stop;
}

}  // namespace turing::engine
