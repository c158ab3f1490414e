// The twelve rule cells compiled once per batch into a table indexed by state and symbol.
#pragma once

#include <array>
#include <cstdint>

#include "core/cell_reader.h"

namespace turing::engine {

// Z0 to Z5, one per rule row of the table (row 0 names the symbols); states 6 to 9 have no row.
inline constexpr int kCompiledStates = kTableRows - 1;
static_assert(kCompiledStates == 6);

// How the fast loops treat a rule.
enum class RuleKind : std::uint8_t {
  kStep,  // write, change state, move
  kRun,   // keeps its state and moves: crosses a whole run of the symbol it reads
  kHalt,  // enters state 0: the batch ends after it
  kFail,  // the cell cannot be read, or it leads into a state without a row: the exact step
          // decides (and raises the error at the step where it arises)
};

struct CompiledRule {
  char write = '0';
  std::uint8_t next = 0;
  std::int8_t move = 0;  // -1, 0 or +1
  RuleKind kind = RuleKind::kFail;
  bool operator==(const CompiledRule&) const = default;
};

struct CompiledRules {
  // rule[state * 2 + symbol] for the tape symbols "0" and "1".
  std::array<CompiledRule, static_cast<std::size_t>(kCompiledStates) * 2> rule{};
  bool operator==(const CompiledRules&) const = default;

  const CompiledRule& At(unsigned state, unsigned symbol) const { return rule[state * 2 + symbol]; }
};

// Reads each rule cell once, as the lookup reads it. A cell that holds no complete rule compiles
// to kFail; so does a rule into a state 6 to 9, whose next step can only fail.
CompiledRules CompileRules(const CellReader& rules);

}  // namespace turing::engine
