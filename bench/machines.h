// The machines the engine benchmarks run: the default program, the five-state champion and a
// binary counter that never halts, each as a rule table and with its known step count.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/cell_table.h"
#include "core/rule_table.h"

namespace bench {

struct Machine {
  const char* name;
  std::array<std::array<std::string_view, 2>, 6> rules;  // Z0 to Z5, symbols 0 and 1
  std::int32_t steps;  // to the halt, or the steps a run of a never-halting machine makes
};

inline const Machine kDefault{"default",
                              {{{"0,1,S", "1,0,S"},
                                {"1,2,R", "1,3,L"},
                                {"0,1,L", "0,4,L"},
                                {"1,1,L", "1,0,L"},
                                {"1,2,L", "1,5,R"},
                                {"0,4,R", "0,2,R"}}},
                              2133493};
inline const Machine kChampion{"champion",
                               {{{"0,1,S", "1,0,S"},
                                 {"1,2,R", "1,3,L"},
                                 {"1,3,R", "1,2,R"},
                                 {"1,4,R", "0,5,L"},
                                 {"1,1,L", "1,4,L"},
                                 {"1,0,R", "0,1,L"}}},
                               47176871};
// A 1 marks the counter's right end; Z1 carries to the left, Z2 returns to the mark.
inline const Machine kCounter{"counter",
                              {{{"1,1,L", "1,0,S"},
                                {"1,2,R", "0,1,L"},
                                {"0,2,R", "1,1,L"},
                                {"0,0,S", "0,0,S"},
                                {"0,0,S", "0,0,S"},
                                {"0,0,S", "0,0,S"}}},
                              20000000};

inline void Load(const Machine& machine, turing::CellTable& table) {
  turing::FillDefaultProgram(table);
  for (int q = 0; q < 6; ++q) {
    for (int s = 0; s < 2; ++s) {
      table.SetCellText(s + 1, q + 1,
                        machine.rules[static_cast<std::size_t>(q)][static_cast<std::size_t>(s)]);
    }
  }
}

}  // namespace bench
