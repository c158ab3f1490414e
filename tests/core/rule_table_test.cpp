// Rule cell lookup over the plain cell table, and the default program.
#include "core/rule_table.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cell_table.h"
#include "core/turing_error.h"
#include "tests/support/known_machines.h"

namespace turing {
namespace {

// Checks that the default program is written cell by cell in row order, and that a symbol and a
// state lead to the right rule cell. One test records each write as text and compares the whole
// log with the known machine, so a missing, repeated or reordered write shows. The fixture's tests
// start from a filled table, overwrite single cells and look them up, covering parsed actions,
// exact error messages and cells outside the grid. The last test calls the parser directly, where
// a bad text gives no value instead of an exception.
TEST(DefaultProgram, FillsAll21CellsInRowOrder) {
  struct Recorder final : CellWriter {
    std::string log;
    void SetCellText(int column, int row, std::string_view text) override {
      log += std::to_string(column) + std::to_string(row) + "=" + std::string(text) + ";";
    }
  } recorder;
  FillDefaultProgram(recorder);
  std::string expected;
  for (int column = 0; column < 3; ++column) {
    expected += std::to_string(column) +
                "0=" + std::string(known::kSymbolHeaders[static_cast<std::size_t>(column)]) + ";";
  }
  // Rows and columns are one digit each, so an entry such as "12=1,3,L;" reads only as column 1,
  // row 2.
  for (std::size_t q = 0; q < 6; ++q) {
    const std::string row = std::to_string(q + 1);
    expected += "0" + row + "=" + std::string(known::kStateHeaders[q]) + ";";
    for (std::size_t s = 0; s < 2; ++s) {
      expected +=
          std::to_string(s + 1) + row + "=" + std::string(known::kDefault.rules[q][s]) + ";";
    }
  }
  EXPECT_EQ(recorder.log, expected);
}

class Lookup : public testing::Test {
 protected:
  void SetUp() override { FillDefaultProgram(table); }
  // Symbol 0 in state 0 is read from column 1, row 1, because row 0 and column 0 hold the headers.
  TMachineAction Rule(const std::string& text) {
    table.SetCellText(1, 1, text);
    return LookupAction(table, 0, 0);
  }
  CellTable table;
};

TEST_F(Lookup, ReadsTheDefaultProgram) {
  const TMachineAction a = LookupAction(table, 0, 1);
  EXPECT_EQ(a.WriteSymbol, '1');
  EXPECT_EQ(a.NextState, 2);
  EXPECT_EQ(a.Move, 'R');
  // Symbol 1 in state 3 reads column 2, row 4, which holds "1,0,L".
  const TMachineAction b = LookupAction(table, 1, 3);
  EXPECT_EQ(b.WriteSymbol, '1');
  EXPECT_EQ(b.NextState, 0);
  EXPECT_EQ(b.Move, 'L');
}

TEST_F(Lookup, AcceptsAnyWriteSymbolSeparatorAndMove) {
  struct Case {
    const char* text;
    char write;
    int next;
    char move;
  };
  const Case cases[] = {
      {"1,2,Rxyz", '1', 2, 'R'},  // characters after the fifth are ignored
      {"a;9;l", 'a', 9, 'l'},     // separators unexamined, lower-case move kept as it is
      {"1,2,", '1', 2, '\0'},     // four characters: no move letter
      {"\xFF"
       ",7,L",
       '\xFF', 7, 'L'},
  };
  for (const Case& c : cases) {
    const TMachineAction a = Rule(c.text);
    EXPECT_EQ(a.WriteSymbol, c.write) << c.text;
    EXPECT_EQ(a.NextState, c.next) << c.text;
    EXPECT_EQ(a.Move, c.move) << c.text;
  }
}

// Every way a lookup fails, with its report: the conversion errors whose texts are fixed, and
// the messages that name the rule cell or what the table lacks.
TEST_F(Lookup, FailuresSayWhatIsWrong) {
  struct Case {
    std::uint8_t symbol;
    std::uint8_t state;
    const char* text;  // written to the cell looked up, where the table has it
    const char* message;
  };
  const Case cases[] = {
      {0, 1, "1,a,R", "'a' ist kein gültiger Integerwert"},
      {0, 1, "1, ,R", "' ' ist kein gültiger Integerwert"},
      {0, 1, "1,-,R", "'-' ist kein gültiger Integerwert"},
      {0, 1, "1,\x01,", "'\\x01' ist kein gültiger Integerwert"},
      {0, 1, "1,", "'' ist kein gültiger Integerwert"},  // two characters: the digit is missing
      {0, 1, "", "Die Regel für Zustand Z1, Zeichen 0 ist leer."},
      {1, 5, "1", "Die Regel für Zustand Z5, Zeichen 1 ist unvollständig: „1“."},
      {0, 1, "1,2", "Die Regel für Zustand Z1, Zeichen 0 ist unvollständig: „1,2“."},
      {1, 0, "\xe4,2", "Die Regel für Zustand Z0, Zeichen 1 ist unvollständig: „ä,2“."},
      {2, 1, nullptr, "Für das Zeichen '2' unter dem Kopf hat die Turing-Tafel keine Spalte."},
      {9, 3, nullptr, "Für das Zeichen '9' unter dem Kopf hat die Turing-Tafel keine Spalte."},
      {0, 6, nullptr, "Für den Zustand Z6 hat die Turing-Tafel keine Zeile."},
      {1, 9, nullptr, "Für den Zustand Z9 hat die Turing-Tafel keine Zeile."},
  };
  for (const Case& c : cases) {
    // Refilling removes the text the previous case wrote, so each case has just one altered cell
    // at most.
    FillDefaultProgram(table);
    // The shift by one skips the headers: symbol 1 in state 5 is column 2, row 6. A null text
    // marks a symbol or state without a cell, so nothing is written.
    if (c.text != nullptr) table.SetCellText(c.symbol + 1, c.state + 1, c.text);
    try {
      static_cast<void>(LookupAction(table, c.symbol, c.state));
      ADD_FAILURE() << "no error for '" << (c.text ? c.text : "-") << "'";
    } catch (const TuringError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST_F(Lookup, CellsOutsideTheTableReadAsEmpty) {
  EXPECT_EQ(table.CellText(3, 1), "");
  EXPECT_EQ(table.CellText(1, 7), "");
  EXPECT_EQ(table.CellText(-1, 0), "");
  // Neither a column nor a row exists here, and the test leaves open which of the two is reported.
  EXPECT_THROW(static_cast<void>(LookupAction(table, 255, 255)), TuringError);
}

// Four characters with a digit in third place are enough: "1,2," parses, while "1,2" is too short
// and "1,x,R" has no digit.
TEST(ParseRuleCell, NothingForAnIncompleteRule) {
  for (const char* text : {"", "1", "1,", "1,2", "1,x,R"}) {
    EXPECT_FALSE(ParseRuleCell(text).has_value()) << text;
  }
  EXPECT_TRUE(ParseRuleCell("1,2,").has_value());
}

}  // namespace
}  // namespace turing
