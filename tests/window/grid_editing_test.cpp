// Editing the rule grid with real keys and clicks: what opens the editor, what it does to the
// cell, and how the keys and clicks that leave it behave.
#include <QTest>

#include "tests/window/form_fixture.h"
#include "widgets/grid_delegate.h"

// Sends real key and mouse events to the grid of a freshly built form and then checks four things:
// the cell's text, whether an editor is open, which cell is current and where the focus lies. Each
// test starts with the focus in the grid, the current cell at (1, 1) and no editor. Cells are
// named column first, as in QPoint(column, row), while the model's index() takes the row first.
// The slots ending in _data supply rows to the test of the same name, and the form is rebuilt for
// each row, so no edit carries over.
class GridEditingTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before every test and every data row. A failed check here keeps the test
  // itself from running, so the tests can use f_ without testing it for null.
  void init() {
    fixture_ = std::make_unique<FormFixture>();
    QVERIFY(fixture_->active);
    f_ = fixture_->form.get();
    f_->Tafel->setFocus();
    QCOMPARE(FormFixture::Focus(), f_->Tafel);
  }
  // Destroys the form too, so f_ dangles from here until the next init() sets it again.
  void cleanup() { fixture_.reset(); }

  void typedCharacterReplacesTheWholeRuleAtOnce() {
    FormFixture::Type("7");
    QVERIFY(f_->Tafel->Editor() != nullptr);
    QCOMPARE(fixture_->Cell(1, 1), QString("7"));  // in the cell while the editor is open
    QCOMPARE(f_->Tafel->Editor()->text(), QString("7"));
  }

  void everyKeystrokeReachesTheCell() {
    const QStringList prefixes = {"1", "1,", "1,3", "1,3,", "1,3,L"};
    for (const QString& prefix : prefixes) {
      // Types just the character that the prefix adds: for "1,3" that is "3", after "1," is
      // already in the cell.
      FormFixture::Type(prefix.right(1));
      QCOMPARE(fixture_->Cell(1, 1), prefix);
    }
    FormFixture::Key(Qt::Key_Backspace);
    QCOMPARE(fixture_->Cell(1, 1), QString("1,3,"));
    FormFixture::Key(Qt::Key_Home);  // caret moves inside the editor
    // With the caret at 0 this removes the leading "1", so "1,3," becomes ",3,".
    FormFixture::Key(Qt::Key_Delete);
    QCOMPARE(fixture_->Cell(1, 1), QString(",3,"));
  }

  void escapeNeitherClosesNorRestores() {
    FormFixture::Type("x");
    FormFixture::Key(Qt::Key_Escape);
    QVERIFY(f_->Tafel->Editor() != nullptr);
    QCOMPARE(fixture_->Cell(1, 1), QString("x"));
    FormFixture::Key(Qt::Key_Return);
    // Polls while running the event loop, so the editor may also go away a little after the key
    // has been handled.
    QTRY_VERIFY(f_->Tafel->Editor() == nullptr);
    QCOMPARE(fixture_->Cell(1, 1), QString("x"));
    FormFixture::Key(Qt::Key_Escape);  // with the editor closed too
    QCOMPARE(fixture_->Cell(1, 1), QString("x"));
  }

  void keysThatOpenTheEditor_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("caret");
    // The caret column counts characters: "0,1,S" has five, so 5 is the place behind the last one.
    QTest::newRow("Enter selects all") << int(Qt::Key_Return) << "0,1,S"
                                       << "0,1,S" << 5;
    QTest::newRow("F2 puts the caret after the text") << int(Qt::Key_F2) << "0,1,S"
                                                      << "" << 5;
    // Opening with Backspace empties the cell at once instead of taking off one character.
    QTest::newRow("Backspace deletes the text") << int(Qt::Key_Backspace) << ""
                                                << "" << 0;
  }
  void keysThatOpenTheEditor() {
    QFETCH(int, key);
    QFETCH(QString, cell);
    QFETCH(QString, selected);
    QFETCH(int, caret);
    FormFixture::Key(key);
    QLineEdit* editor = f_->Tafel->Editor();
    // Has to come before the checks below, which dereference the editor.
    QVERIFY(editor != nullptr);
    QCOMPARE(FormFixture::Focus(), editor);
    QCOMPARE(fixture_->Cell(1, 1), cell);
    QCOMPARE(editor->text(), cell);
    QCOMPARE(editor->selectedText(), selected);
    QCOMPARE(editor->cursorPosition(), caret);
  }

  // F2 selects nothing and leaves the caret at the end, so the typed character is added. After
  // Enter, which selects all, it would replace the rule.
  void f2ThenTypingAppends() {
    FormFixture::Key(Qt::Key_F2);
    FormFixture::Type("x");
    QCOMPARE(fixture_->Cell(1, 1), QString("0,1,Sx"));
  }

  // Rules fill columns 1 and 2 and rows 1 to 6; row 0 and column 0 are headers, where no key may
  // put the current cell. Page Down from row 3 therefore ends at row 6, as it does from row 1.
  void movementKeysWithTheEditorClosed_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("down") << QPoint(1, 1) << int(Qt::Key_Down) << QPoint(1, 2);
    QTest::newRow("up stays off the header") << QPoint(1, 1) << int(Qt::Key_Up) << QPoint(1, 1);
    QTest::newRow("left stays off the header") << QPoint(1, 3) << int(Qt::Key_Left) << QPoint(1, 3);
    QTest::newRow("right") << QPoint(1, 3) << int(Qt::Key_Right) << QPoint(2, 3);
    QTest::newRow("right at the edge") << QPoint(2, 3) << int(Qt::Key_Right) << QPoint(2, 3);
    QTest::newRow("home") << QPoint(2, 4) << int(Qt::Key_Home) << QPoint(1, 4);
    QTest::newRow("end") << QPoint(1, 4) << int(Qt::Key_End) << QPoint(2, 4);
    QTest::newRow("page down") << QPoint(1, 1) << int(Qt::Key_PageDown) << QPoint(1, 6);
    QTest::newRow("page down clamps") << QPoint(1, 3) << int(Qt::Key_PageDown) << QPoint(1, 6);
    QTest::newRow("page up") << QPoint(2, 6) << int(Qt::Key_PageUp) << QPoint(2, 1);
  }
  void movementKeysWithTheEditorClosed() {
    QFETCH(QPoint, from);
    QFETCH(int, key);
    QFETCH(QPoint, to);
    f_->Tafel->setCurrentIndex(f_->Tafel->model()->index(from.y(), from.x()));
    FormFixture::Key(key);
    QCOMPARE(fixture_->Current(), to);
    QVERIFY(f_->Tafel->Editor() == nullptr);
  }

  void shiftExtendsABlockThatNothingReads() {
    FormFixture::Key(Qt::Key_Down, Qt::ShiftModifier);
    FormFixture::Key(Qt::Key_Right, Qt::ShiftModifier);
    // From (1, 1) one step down and one to the right span columns 1 to 2 and rows 1 to 2: four
    // cells.
    QCOMPARE(f_->Tafel->selectionModel()->selectedIndexes().size(), 4);
    QCOMPARE(fixture_->Current(), QPoint(2, 2));
    FormFixture::Type("9");  // editing acts on the current cell alone
    QCOMPARE(fixture_->Cell(2, 2), QString("9"));
    QCOMPARE(fixture_->Cell(1, 1), QString("0,1,S"));
  }

  void keysThatCloseTheEditorAndMove_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("down") << int(Qt::Key_Down) << QPoint(1, 3);
    QTest::newRow("up") << int(Qt::Key_Up) << QPoint(1, 1);
    QTest::newRow("page down") << int(Qt::Key_PageDown) << QPoint(1, 6);
    QTest::newRow("page up") << int(Qt::Key_PageUp) << QPoint(1, 1);
  }
  void keysThatCloseTheEditorAndMove() {
    QFETCH(int, key);
    QFETCH(QPoint, to);
    // Row 2, column 1: a row with neighbours above and below, so Up and Down can both be seen to
    // move.
    f_->Tafel->setCurrentIndex(f_->Tafel->model()->index(2, 1));
    FormFixture::Type("5");
    FormFixture::Key(key);
    QVERIFY(f_->Tafel->Editor() == nullptr);
    QCOMPARE(fixture_->Current(), to);
    // Leaving by a movement key keeps what was typed, in the cell that was left.
    QCOMPARE(fixture_->Cell(1, 2), QString("5"));
    QCOMPARE(FormFixture::Focus(), f_->Tafel);
  }

  // F2 puts the caret at 5 and two steps left bring it to 3, between "0,1" and ",S". The current
  // cell must not move with it.
  void leftAndRightMoveTheCaretInsideTheEditor() {
    FormFixture::Key(Qt::Key_F2);
    FormFixture::Key(Qt::Key_Left);
    FormFixture::Key(Qt::Key_Left);
    FormFixture::Type("x");
    QCOMPARE(fixture_->Cell(1, 1), QString("0,1x,S"));
    QCOMPARE(fixture_->Current(), QPoint(1, 1));
  }

  // A sighted keyboard user sees where the keyboard is: the current cell looks different with
  // the focus in the grid than with the focus elsewhere, and without the focus it is still
  // marked, unlike a cell that is not current. Tab into the grid and out again, as a user does.
  void currentCellShowsTheKeyboardFocus() {
    FormFixture::Key(Qt::Key_Down);  // the current cell (1, 2), with the default rule in it
    const auto picture = [this](int column, int row) {
      const QRect cell = f_->Tafel->visualRect(f_->Tafel->model()->index(row, column));
      return f_->Tafel->viewport()->grab(cell).toImage();
    };
    const QImage focused = picture(1, 2);
    FormFixture::Key(Qt::Key_Backtab);
    QCOMPARE(FormFixture::Focus(), f_->Band);
    const QImage unfocused = picture(1, 2);
    FormFixture::Key(Qt::Key_Tab);
    QCOMPARE(FormFixture::Focus(), f_->Tafel);
    // The same picture after leaving and returning shows that the difference comes from the focus
    // and not from a one-time repaint.
    QCOMPARE(picture(1, 2), focused);
    QVERIFY2(focused != unfocused, "the focus does not show in the current cell");
    // The focus is a frame along the cell's inside, two pixels thick all round, each of its
    // pixels standing out 3 to 1 or more from what is there without the focus.
    QStringList faint;
    const int w = focused.width();
    const int h = focused.height();
    // Collects the faint pixels instead of failing at the first, so that the message can tell how
    // many there are.
    const auto check = [&](int x, int y) {
      const double ratio =
          widgets::ContrastRatio(focused.pixelColor(x, y), unfocused.pixelColor(x, y));
      if (ratio < 3.0) faint << QString("(%1, %2) at %3:1").arg(x).arg(y).arg(ratio, 0, 'f', 2);
    };
    // d is the distance from the edge: 0 is the outermost line of pixels and 1 the next one in, on
    // all four sides.
    for (int d = 0; d < 2; ++d) {
      for (int x = 0; x < w; ++x) {
        check(x, d);
        check(x, h - 1 - d);
      }
      for (int y = 0; y < h; ++y) {
        check(d, y);
        check(w - 1 - d, y);
      }
    }
    QVERIFY2(faint.isEmpty(), qPrintable(QString("%1 of the frame's pixels faint, the first %2")
                                             .arg(faint.size())
                                             .arg(faint.value(0))));
    // Marked without the focus too: (2, 2) is not current and holds a rule as long.
    FormFixture::Key(Qt::Key_Backtab);
    // The fourth pixel from the right at half height lies inside the two-pixel frame, so it
    // compares the cells' marking and not the frame.
    QVERIFY(unfocused.pixelColor(unfocused.width() - 4, unfocused.height() / 2) !=
            picture(2, 2).pixelColor(unfocused.width() - 4, unfocused.height() / 2));
  }

  void tabAndShiftTabLeaveTheGrid() {
    FormFixture::Type("3");
    FormFixture::Key(Qt::Key_Tab);
    QVERIFY(f_->Tafel->Editor() == nullptr);
    QCOMPARE(FormFixture::Focus(), f_->BtnStart);
    QCOMPARE(fixture_->Cell(1, 1), QString("3"));

    // Tab has moved the focus to the button, so the grid needs it back before each further case.
    f_->Tafel->setFocus();
    FormFixture::Key(Qt::Key_Tab);  // editor closed
    QCOMPARE(FormFixture::Focus(), f_->BtnStart);

    f_->Tafel->setFocus();
    FormFixture::Type("4");
    FormFixture::Key(Qt::Key_Backtab);
    QVERIFY(f_->Tafel->Editor() == nullptr);
    QCOMPARE(FormFixture::Focus(), f_->Band);
  }

  void clicksOnCells() {
    fixture_->ClickCell(2, 3);  // another cell: current, no editor
    QCOMPARE(fixture_->Current(), QPoint(2, 3));
    QVERIFY(f_->Tafel->Editor() == nullptr);
    fixture_->ClickCell(2, 3);  // the current cell: editor with all selected
    QLineEdit* editor = f_->Tafel->Editor();
    QVERIFY(editor != nullptr);
    // All of the old rule is selected, which is why the "8" typed next replaces it.
    QCOMPARE(editor->selectedText(), QString("0,4,L"));
    FormFixture::Type("8");
    fixture_->ClickCell(1, 5);  // another cell while editing: closes, does not reopen
    QVERIFY(f_->Tafel->Editor() == nullptr);
    QCOMPARE(fixture_->Current(), QPoint(1, 5));
    QCOMPARE(fixture_->Cell(2, 3), QString("8"));
  }

  void quickSecondClickOpensTheEditor() {
    const QRect rect = f_->Tafel->visualRect(f_->Tafel->model()->index(4, 2));
    QTest::mouseClick(f_->Tafel->viewport(), Qt::LeftButton, {}, rect.center());
    // Qt delivers a quick second press as a double-click event, so the grid has to open the editor
    // for that as well as for a slow second click.
    QTest::mouseDClick(f_->Tafel->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(f_->Tafel->Editor() != nullptr);
    QCOMPARE(fixture_->Current(), QPoint(2, 4));
  }

  void headerCellsAreNeitherSelectedNorEdited() {
    // A row header, a column header and the corner. Each is clicked twice because on a rule cell
    // the second click is the one that opens the editor.
    for (const QPoint& header : {QPoint(0, 3), QPoint(1, 0), QPoint(0, 0)}) {
      fixture_->ClickCell(header.x(), header.y());
      fixture_->ClickCell(header.x(), header.y());
      QCOMPARE(fixture_->Current(), QPoint(1, 1));
      QVERIFY(f_->Tafel->Editor() == nullptr);
    }
    QVERIFY(!(f_->Tafel->model()->flags(f_->Tafel->model()->index(0, 1)) & Qt::ItemIsEditable));
    QCOMPARE(fixture_->Cell(0, 3), QString("Zustand Z2"));
  }

  void clickOnAnotherControlClosesTheEditorButALabelDoesNot() {
    FormFixture::Type("6");
    fixture_->Click(f_->Control<QWidget>("Label1"));
    QVERIFY(f_->Tafel->Editor() != nullptr);
    QTest::mouseClick(f_, Qt::LeftButton, {}, QPoint(700, 10));  // the window's background
    QVERIFY(f_->Tafel->Editor() != nullptr);
    fixture_->Click(f_->StartText);
    QVERIFY(f_->Tafel->Editor() == nullptr);
    QCOMPARE(fixture_->Cell(1, 1), QString("6"));
  }

  // ä is the byte E4 in Latin-1, while € has no Latin-1 code and becomes a question mark. The
  // editor shows the text as stored, so the loss is visible while typing.
  void textIsStoredAsLatin1() {
    FormFixture::TypeText(QString::fromUtf8("ä€,2"));
    QCOMPARE(f_->Tafel->CellText(1, 1), std::string_view("\xE4?,2"));
    QCOMPARE(f_->Tafel->Editor()->text(), QString::fromUtf8("ä?,2"));
  }

 private:
  std::unique_ptr<FormFixture> fixture_;
  // Borrowed from fixture_, which owns the form.
  uturing::TFormMain* f_ = nullptr;
};

// Supplies main(), which creates the application and runs the slots. The .moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(GridEditingTest)
#include "grid_editing_test.moc"
