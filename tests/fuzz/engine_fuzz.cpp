// libFuzzer target: the input chooses the twelve rule cells, the head, some tape cells, the
// batch size, the fast paths and the chooser's clock; a fresh fast engine must leave the same
// machine, result and message as the plain one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/cell_table.h"
#include "core/exact_step.h"
#include "core/machine_state.h"
#include "core/rule_table.h"
#include "core/step_engine.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/scripted_clocks.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint32_t Word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A byte mostly as a meaningful rule character, so that machines run before they fail.
char RuleChar(std::uint8_t b, int position) {
  if (b >= 0xC0) return static_cast<char>(b);
  switch (position) {
    case 0:
      return static_cast<char>('0' + b % 2);
    case 2:
      return static_cast<char>('0' + b % 6);
    case 4:
      return "LRSL"[b % 4];
    default:
      return ',';
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace turing;
  Input in(data, size);
  CellTable rules;
  FillDefaultProgram(rules);
  for (int row = 1; row < kTableRows; ++row) {
    for (int column = 1; column < kTableColumns; ++column) {
      const std::uint8_t length = in.Byte() % 8;
      std::string text;
      for (int i = 0; i < length; ++i) text.push_back(RuleChar(in.Byte(), i));
      rules.SetCellText(column, row, text);
    }
  }
  ResetMachine();
  HeadPos = static_cast<std::int32_t>(1 + in.Word() % kTapeLength);
  State = static_cast<std::uint8_t>(in.Byte() % 7);
  for (int i = in.Byte() % 16; i > 0; --i) {
    const auto cell = static_cast<std::int32_t>(HeadPos + static_cast<std::int8_t>(in.Byte()));
    if (cell >= 1 && cell <= kTapeLength)
      Tape[static_cast<std::size_t>(cell - 1)] = RuleChar(in.Byte(), 0);
  }
  // The count starts small or just below 2^31 or 2^32, so that batches carry it across them.
  const std::uint8_t count = in.Byte();
  StepCount = (count % 3 == 0 ? 0 : std::int64_t{1} << (30 + count % 3)) - count;
  const auto steps = static_cast<std::int32_t>(in.Word() % 300000) - 10;
  const int k = in.Byte() % 18 - 1;  // -1 to 16
  const EngineOptions options{in.Byte() % 2 == 0, k == 1 ? 0 : k};
  // A fresh engine whose chooser's clock follows the input, so that a failure reproduces.
  scripted::SeededClock clock(in.Word());
  StepEngine engine;
  engine.SetOptions(options);
  engine.SetClock(&clock);

  const MachineSnapshot start = MachineSnapshot::Take();
  const BatchOutcome expected = RunCatching([&] { return RunStepsPlain(rules, steps); });
  const MachineSnapshot expected_end = MachineSnapshot::Take();
  start.Restore();
  const BatchOutcome got = RunCatching([&] { return engine.Run(rules, steps); });
  if (!(got == expected) || !(MachineSnapshot::Take() == expected_end)) {
    std::fprintf(stderr, "mismatch: runs=%d k=%d steps=%d\n", options.cross_runs,
                 options.block_size, steps);
    std::abort();
  }
  return 0;
}
