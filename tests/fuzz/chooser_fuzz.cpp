// libFuzzer target: the path chooser alone, driven far past what an engine run can reach in a
// fuzzing iteration. The input sets each size's cost a step, what filling its memo takes, the
// tape's periods, stalls of the clock, batches cut short, stretches ended overdue, rule changes
// and resets; the chooser must keep its invariants at every stretch: sizes in range, a trial of
// another size than the chosen one and of a size the tape's period allows, trials within their
// share, and a trace that agrees with what it reports.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/block_size.h"
#include "core/engine/compiled_rules.h"
#include "core/engine/path_chooser.h"

namespace {

using turing::kNoBlocks;
using turing::engine::ChooserDecision;
using turing::engine::ChooserEvent;
using turing::engine::ChooserPhase;
using turing::engine::CompiledRules;
using turing::engine::kMaxBlockSize;
using turing::engine::kMinBlockSize;
using turing::engine::MemoFilling;
using turing::engine::PathChooser;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "chooser invariant broken: %s\n", what);
  std::abort();
}

std::size_t Slot(int size) { return size == kNoBlocks ? 0 : static_cast<std::size_t>(size); }

// Checks each decision against what came before it.
class Watch final : public turing::engine::ChooserTrace {
 public:
  void Record(const ChooserEvent& e) override {
    last = e;
    ++events;
    if (e.decision == ChooserDecision::kPeriod) return;
    if (e.block_size != chosen_before) {
      trial_ns += e.ns;
      longest_trial_stretch = std::max(longest_trial_stretch, e.ns);
    }
    all_ns += e.ns;
    chosen_before = e.chosen;
  }
  void Forget() { *this = Watch{}; }

  ChooserEvent last;
  std::uint64_t events = 0;
  int chosen_before = 8;
  std::uint64_t trial_ns = 0;
  std::uint64_t all_ns = 0;
  std::uint64_t longest_trial_stretch = 0;
};

CompiledRules RulesNamed(std::uint8_t tag) {
  CompiledRules rules;
  rules.rule[0].next = tag;
  return rules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  // Each size's cost a step in picoseconds, 1 to 8,192, on a scale the input picks; the steps
  // of its first stretches fill its memo at a plain step's 3 ns, for as many steps as it sets.
  std::array<std::uint64_t, kMaxBlockSize + 1> ps{};
  std::array<std::uint64_t, kMaxBlockSize + 1> to_learn{};
  std::array<int, kMaxBlockSize + 1> window_bits{};  // its windows are 2^this steps long
  for (std::size_t k = 0; k < ps.size(); ++k) {
    ps[k] = std::uint64_t{1} << (in.Byte() % 14);
    to_learn[k] = k == 0 ? 0 : (std::uint64_t{1} << (in.Byte() % 24)) - 1;
    window_bits[k] = in.Byte() % 16;
  }
  PathChooser chooser;
  Watch watch;
  chooser.SetTrace(&watch);
  std::uint8_t rules = 0;
  chooser.Use(RulesNamed(rules));
  std::array<std::uint64_t, kMaxBlockSize + 1> learnt{};
  std::array<int, 4> periods{};  // as last answered, per rule set
  std::uint64_t stretches = 0;
  // Up to 100,000 stretches, each from one byte (and a second where it asks for a change).
  while (!in.Done() && stretches < 100'000) {
    const std::uint8_t op = in.Byte();
    if (op >= 0xF8) {
      // A rule change: one of four rule sets, so that earlier choices resume; or a reset.
      if (op == 0xFF) {
        chooser.Reset();
        Check(chooser.Chosen() == kNoBlocks, "a reset chooser reports a size");
        learnt.fill(0);
        periods.fill(0);
        watch.Forget();
      } else {
        rules = op & 3;
      }
      chooser.Use(RulesNamed(rules));
      continue;
    }
    if (chooser.WantsTapePeriod()) {
      // Mostly none; else what the probe reads of a tape repeating a pattern of some length,
      // with a written stretch and some cells rewritten near the head.
      const std::uint8_t p = in.Byte();
      int answer = 0;
      if (p >= 0x80) {
        std::array<char, 640> tape{};
        tape.fill('0');
        const int length = 1 + p % 20;
        const std::uint8_t pattern = in.Byte();
        const std::size_t written = 24 + static_cast<std::size_t>(in.Byte()) * 2;
        for (std::size_t i = 320 - std::min<std::size_t>(written, 320);
             i < 320 + written && i < tape.size(); ++i) {
          tape[i] = (pattern >> (i % static_cast<std::size_t>(length) % 8)) & 1 ? '1' : '0';
        }
        for (int miss = in.Byte() % 8; miss > 0; --miss) tape[320 + in.Byte() % 64] ^= 1;
        answer = turing::engine::TapePeriodNear(tape.data(), tape.size(), 320);
        Check(answer >= 0 && answer <= kMaxBlockSize, "a period out of the probe's range");
      }
      periods[rules] = answer;
      chooser.SetTapePeriod(answer);
      Check(watch.last.decision == ChooserDecision::kPeriod, "a period answered unrecorded");
    }
    const PathChooser::Stretch s = chooser.Next();
    Check(s.block_size == kNoBlocks ||
              (s.block_size >= kMinBlockSize && s.block_size <= kMaxBlockSize),
          "a size out of range");
    Check(s.steps > 0 && s.most >= s.steps, "a stretch of no steps, or one bounded below itself");
    // A trial's first stretch is of a size the tape's period, as last answered, leaves whole.
    const bool challenger =
        chooser.Phase() == ChooserPhase::kTrial && s.block_size != chooser.Chosen();
    const bool trial_went_on = watch.last.decision == ChooserDecision::kTrialOn ||
                               watch.last.decision == ChooserDecision::kBeside;
    const int period = periods[rules];
    if (challenger && !trial_went_on && period >= 2 && period <= kMaxBlockSize &&
        s.block_size != kNoBlocks) {
      Check(s.block_size % period == 0, "a trial of a size the tape's period cuts");
    }
    // The steps made: as asked, cut short by a batch's end, or run on to a window's end.
    std::uint64_t made = s.steps;
    if ((op & 0x30) == 0x30) made = 1 + (s.steps - 1) * (op & 0x0F) / 16;
    if ((op & 0x30) == 0x20) made = std::min<std::uint64_t>(s.most, s.steps + (op & 0x0F) * 64);
    const std::size_t k = Slot(s.block_size);
    const std::uint64_t new_steps = std::min(made, to_learn[k] - std::min(to_learn[k], learnt[k]));
    learnt[k] += new_steps;
    MemoFilling filling{new_steps, new_steps == 0 ? 0 : (new_steps >> window_bits[k]) + 1};
    std::uint64_t ns = (made * ps[k] + 999) / 1000 + new_steps * 3;
    if ((op & 0xC0) == 0xC0) ns += 100'000;  // a stall of the clock
    // A stretch cut short where it has a due time may have ended there, overdue.
    const bool overdue = s.due_ns != 0 && made < s.steps && (op & 0xF0) == 0xB0;
    if (overdue) ns = std::max(ns, s.DueNs(static_cast<std::uint32_t>(made)));
    const std::uint64_t events = watch.events;
    const int chosen_then = chooser.Chosen();
    const ChooserPhase phase_then = chooser.Phase();
    chooser.Account(static_cast<std::uint32_t>(made), ns, filling, overdue);
    Check(watch.events == events + 1, "a stretch accounted without a decision");
    const ChooserDecision d = watch.last.decision;
    Check(watch.last.chosen == chooser.Chosen(), "the trace's chosen size is not the chooser's");
    Check(watch.last.block_size == s.block_size, "the trace's size is not the stretch's");
    // Only a switch changes the chosen size, to its challenger.
    if (d == ChooserDecision::kSwitched) {
      Check(chooser.Chosen() != chosen_then, "a switch to the size already chosen");
    } else {
      Check(chooser.Chosen() == chosen_then, "the chosen size changed without a switch");
    }
    if (d == ChooserDecision::kTrialOn || d == ChooserDecision::kBeside) {
      Check(chooser.Phase() == ChooserPhase::kTrial, "a trial goes on out of its phase");
    }
    Check(!watch.last.overdue || (phase_then == ChooserPhase::kRunning && s.due_ns != 0),
          "an overdue stretch that had no due time");
    // Trials keep to half the time at most, but for a stretch or two past it.
    Check(watch.trial_ns <= watch.all_ns / 2 + 2 * watch.longest_trial_stretch + 400'000,
          "trials past their share");
    ++stretches;
  }
  return 0;
}
