// The machines that tests and the benchmark run, with their known answers: the default program,
// the five-state champion and a binary counter that never halts; and the header texts of the
// rule grid, so that the default program stands here once, beside the core's own copy.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/cell_table.h"
#include "core/rule_table.h"

namespace known {

struct Machine {
  const char* name;
  std::array<std::array<std::string_view, 2>, 6> rules;  // Z0 to Z5, symbols 0 and 1
  std::int32_t steps;  // to the halt, or the steps a run of a never-halting machine makes
  // For a machine that halts: the "1"s it leaves and the cell its head stops on; -1 otherwise.
  std::int32_t ones = -1;
  std::int32_t head = -1;
};

// The grid's fixed cells: row 0 names the symbols, column 0 the states.
inline constexpr std::array<std::string_view, 3> kSymbolHeaders{"Zeichen:", "0", "1"};
inline constexpr std::array<std::string_view, 6> kStateHeaders{
    "Zustand Z0", "Zustand Z1", "Zustand Z2", "Zustand Z3", "Zustand Z4", "Zustand Z5"};

inline const Machine kDefault{"default",
                              {{{"0,1,S", "1,0,S"},
                                {"1,2,R", "1,3,L"},
                                {"0,1,L", "0,4,L"},
                                {"1,1,L", "1,0,L"},
                                {"1,2,L", "1,5,R"},
                                {"0,4,R", "0,2,R"}}},
                              2133493,
                              1915,
                              49996};
inline const Machine kChampion{"champion",
                               {{{"0,1,S", "1,0,S"},
                                 {"1,2,R", "1,3,L"},
                                 {"1,3,R", "1,2,R"},
                                 {"1,4,R", "0,5,L"},
                                 {"1,1,L", "1,4,L"},
                                 {"1,0,R", "0,1,L"}}},
                               47176871,
                               4098,
                               37758};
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

}  // namespace known
