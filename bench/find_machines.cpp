// Finds machines for the benchmark's corpus: random five-state machines (the start state Z0 as
// in the default program) that run 20 million steps without halting, failing or leaving the
// tape, and whose written tape keeps growing. Each is classed by its kind:
//   counter    the written tape grows by about as many cells from 2 to 20 million steps as from
//              0.2 to 2 million (logarithmic growth: a counter's digits); its mirror image, with
//              left and right swapped, is printed beside it as "counter N mirrored";
//   only P     the block sizes within twice the best one's time are all multiples of P (3 or
//              more), and every other size is at least four times slower;
//   no size    no block size is 1.5 times faster than no blocks;
//   sparse     under one cell in ten of the written tape is a "1";
//   period P   a bouncer: the tape repeats with period P in 95 % of its cells;
//   irregular  none of these.
// The sizes' times are measured cold (a fresh engine per run, the best of two), so the finder
// is best run on idle cores. Prints the machines as lines of bench/corpus.h, each after a
// comment with its profile. Usage: turing_find_machines [SEED [CANDIDATES [PER_KIND]]]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <string>

#include "core/cell_table.h"
#include "core/machine_state.h"
#include "core/rule_table.h"
#include "core/step_engine.h"
#include "core/turing_error.h"

namespace {

constexpr std::int32_t kSteps = 20000000;

using Rules = std::array<std::array<std::string, 2>, 5>;  // Z1 to Z5, symbols 0 and 1

void LoadRules(const Rules& text, turing::CellTable& rules) {
  turing::FillDefaultProgram(rules);
  for (int q = 0; q < 5; ++q) {
    for (int s = 0; s < 2; ++s) {
      rules.SetCellText(s + 1, q + 2,
                        text[static_cast<std::size_t>(q)][static_cast<std::size_t>(s)]);
    }
  }
}

Rules Mirrored(Rules text) {
  for (auto& row : text) {
    for (std::string& cell : row) cell[4] = cell[4] == 'L' ? 'R' : 'L';
  }
  return text;
}

// The written part of the tape: its first and last cell that is not "0", or first > last.
struct Written {
  std::size_t first = 1;
  std::size_t last = 0;
  std::size_t Width() const { return first <= last ? last - first + 1 : 0; }
};
Written WrittenPart() {
  const std::size_t first = turing::Tape.find_first_not_of('0');
  if (first == std::string::npos) return {};
  return {first, turing::Tape.find_last_not_of('0')};
}

// The smallest period p (1 to 12) that the written part of the tape follows in at least 95 %
// of its cells, or 0.
int TapePeriod(Written w) {
  const std::string& t = turing::Tape;
  for (int p = 1; p <= 12; ++p) {
    std::size_t same = 0;
    std::size_t all = 0;
    for (std::size_t i = w.first; i + static_cast<std::size_t>(p) <= w.last; ++i, ++all) {
      if (t[i] == t[i + static_cast<std::size_t>(p)]) ++same;
    }
    if (all > 0 && same * 100 >= all * 95) return p;
  }
  return 0;
}

// The written widths after 0.2, 2 and 20 million steps, or an empty result for a machine that
// halts, fails, or stops growing.
struct Growth {
  bool runs = false;
  std::size_t w[3] = {};
  Written end;
};
Growth Grow(const turing::CellTable& rules) {
  Growth g;
  turing::ResetMachine();
  turing::StepEngine engine;
  std::int32_t done = 0;
  try {
    for (int i = 0; i < 3; ++i) {
      const std::int32_t to = kSteps / (i == 0 ? 100 : i == 1 ? 10 : 1);
      if (engine.Run(rules, to - done).halted) return g;
      done = to;
      g.w[i] = WrittenPart().Width();
      if (i > 0 && g.w[i] <= g.w[i - 1]) return g;  // a cycler
    }
  } catch (const turing::TuringError&) {
    return g;  // left the tape
  }
  g.end = WrittenPart();
  g.runs = true;
  return g;
}

bool Logarithmic(const Growth& g) {
  const std::size_t early = g.w[1] - g.w[0];
  const std::size_t late = g.w[2] - g.w[1];
  return g.w[2] >= 12 && g.w[2] < 400 && 5 * late <= 8 * early + 20;
}

// Seconds of the best of two cold runs with blocks of k (0: none).
double ColdSeconds(const turing::CellTable& rules, int k) {
  double best = 1e30;
  for (int run = 0; run < 2; ++run) {
    turing::ResetMachine();
    turing::StepEngine engine;
    engine.SetOptions({true, k == 0 ? turing::EngineOptions::kNoBlocks : k});
    const auto t0 = std::chrono::steady_clock::now();
    (void)engine.Run(rules, kSteps);
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

struct Profile {
  std::array<double, 17> seconds{};  // [0]: no blocks, [k]: blocks of k
  int best = 0;                      // the fastest size
  int only = 0;                      // P for "only P", else 0
  bool none_pays = false;
};
Profile Measure(const turing::CellTable& rules) {
  Profile p;
  for (int k = 0; k <= 16; ++k) {
    if (k == 1) continue;
    p.seconds[static_cast<std::size_t>(k)] = ColdSeconds(rules, k);
  }
  p.seconds[1] = 1e30;
  for (int k = 2; k <= 16; ++k) {
    if (p.best == 0 ||
        p.seconds[static_cast<std::size_t>(k)] < p.seconds[static_cast<std::size_t>(p.best)]) {
      p.best = k;
    }
  }
  const double best = p.seconds[static_cast<std::size_t>(p.best)];
  p.none_pays = 1.5 * best > p.seconds[0];
  int paying = 0;
  for (int k = 2; k <= 16; ++k) {
    if (p.seconds[static_cast<std::size_t>(k)] <= 2 * best) paying = std::gcd(paying, k);
  }
  bool others_slow = true;
  for (int k = 2; k <= 16; ++k) {
    if (paying != 0 && k % paying != 0 && p.seconds[static_cast<std::size_t>(k)] < 4 * best) {
      others_slow = false;
    }
  }
  if (paying >= 3 && others_slow) p.only = paying;
  return p;
}

void Print(const std::string& name, const Rules& text, const Growth& g, const Profile& p) {
  std::printf("    // widths %zu, %zu, %zu; best %d at %.0fx no blocks;", g.w[0], g.w[1], g.w[2],
              p.best, p.seconds[0] / p.seconds[static_cast<std::size_t>(p.best)]);
  for (int k = 2; k <= 16; ++k) {
    std::printf(" %d:%.0f", k, p.seconds[0] / p.seconds[static_cast<std::size_t>(k)]);
  }
  std::printf("\n    {\"%s\", {{{\"0,1,S\", \"1,0,S\"}", name.c_str());
  for (const auto& row : text) std::printf(", {\"%s\", \"%s\"}", row[0].c_str(), row[1].c_str());
  std::printf("}}, %d},\n", kSteps);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned seed = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 1;
  const long candidates = argc > 2 ? std::atol(argv[2]) : 200000;
  const std::size_t per_kind = argc > 3 ? static_cast<std::size_t>(std::atol(argv[3])) : 6;
  std::mt19937 rng(seed);
  turing::CellTable rules;
  std::map<std::string, std::size_t> kinds;
  for (long c = 0; c < candidates; ++c) {
    Rules text;
    for (auto& row : text) {
      for (std::string& cell : row) {
        cell = std::string(1, static_cast<char>('0' + rng() % 2)) + "," +
               static_cast<char>('1' + rng() % 5) + "," + (rng() % 2 == 0 ? "L" : "R");
      }
    }
    LoadRules(text, rules);
    const Growth g = Grow(rules);
    if (!g.runs) continue;
    const bool counter = Logarithmic(g);
    if (!counter && g.w[2] < 300) continue;
    std::size_t ones = 0;
    for (std::size_t i = g.end.first; i <= g.end.last; ++i) ones += turing::Tape[i] == '1';
    const bool sparse = ones * 10 < g.end.Width();
    const int period = TapePeriod(g.end);
    // The tape's kind first, so that the profile is measured only for kinds still wanted.
    std::string kind = counter      ? "counter"
                       : sparse     ? "sparse"
                       : period > 0 ? "period " + std::to_string(period)
                                    : "irregular";
    if (!counter && kinds[kind] >= per_kind && kinds["only"] >= per_kind &&
        kinds["no size"] >= per_kind) {
      continue;
    }
    const Profile p = Measure(rules);
    if (!counter && p.only != 0) kind = "only " + std::to_string(p.only);
    if (!counter && p.only == 0 && p.none_pays) kind = "no size";
    const std::string tally = kind.starts_with("only") ? "only" : kind;
    if (kinds[tally] >= per_kind) continue;
    const std::string name =
        kind + " " + std::to_string(seed) + "." + std::to_string(++kinds[tally]);
    Print(name, text, g, p);
    if (counter) {
      const Rules mirror = Mirrored(text);
      LoadRules(mirror, rules);
      const Growth mg = Grow(rules);
      if (mg.runs) Print(name + " mirrored", mirror, mg, Measure(rules));
    }
  }
  std::fprintf(stderr, "kinds:");
  for (const auto& [kind, n] : kinds) std::fprintf(stderr, " %s=%zu", kind.c_str(), n);
  std::fprintf(stderr, "\n");
  return 0;
}
