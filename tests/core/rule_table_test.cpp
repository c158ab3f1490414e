// Rule cell lookup over the plain cell table, and the default program.
#include "rule_table.h"

#include <gtest/gtest.h>

#include <string>

#include "cell_table.h"
#include "turing_error.h"

namespace turing {
namespace {

TEST(DefaultProgram, FillsAll21CellsInRowOrder) {
  struct Recorder final : CellWriter {
    std::string log;
    void SetCellText(int column, int row, std::string_view text) override {
      log += std::to_string(column) + std::to_string(row) + "=" + std::string(text) + ";";
    }
  } recorder;
  FillDefaultProgram(recorder);
  EXPECT_EQ(recorder.log,
            "00=Zeichen:;10=0;20=1;"
            "01=Zustand Z0;11=0,1,S;21=1,0,S;"
            "02=Zustand Z1;12=1,2,R;22=1,3,L;"
            "03=Zustand Z2;13=0,1,L;23=0,4,L;"
            "04=Zustand Z3;14=1,1,L;24=1,0,L;"
            "05=Zustand Z4;15=1,2,L;25=1,5,R;"
            "06=Zustand Z5;16=0,4,R;26=0,2,R;");
}

class Lookup : public testing::Test {
 protected:
  void SetUp() override { FillDefaultProgram(table); }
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
      {"1,2", '1', 2, '\0'},      // three characters: no move letter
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

TEST_F(Lookup, FailsWhenTheThirdCharacterIsNoDigit) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "'' ist kein gültiger Integerwert"},
      {"1", "'' ist kein gültiger Integerwert"},
      {"1,", "'' ist kein gültiger Integerwert"},
      {"1,a,R", "'a' ist kein gültiger Integerwert"},
      {"1, ,R", "' ' ist kein gültiger Integerwert"},
      {"1,-,R", "'-' ist kein gültiger Integerwert"},
  };
  for (const Case& c : cases) {
    try {
      Rule(c.text);
      ADD_FAILURE() << "no error for '" << c.text << "'";
    } catch (const TuringError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(Lookup, CellsOutsideTheTableReadAsEmpty) {
  EXPECT_EQ(table.CellText(3, 1), "");
  EXPECT_EQ(table.CellText(1, 7), "");
  EXPECT_EQ(table.CellText(-1, 0), "");
  EXPECT_THROW(LookupAction(table, 2, 1), TuringError);  // tape symbol 2: column 3
  EXPECT_THROW(LookupAction(table, 0, 6), TuringError);  // state 6: row 7
  EXPECT_THROW(LookupAction(table, 255, 255), TuringError);
}

}  // namespace
}  // namespace turing
