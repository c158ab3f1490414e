// The main window at start: its controls, texts, geometry, focus, and the read-outs.
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>

#include "core/machine_state.h"
#include "tests/support/known_machines.h"
#include "tests/window/form_fixture.h"

// Checks a newly opened window against fixed expected values: texts, rectangles, font, tab order
// and the two counters. QtTest runs init before and cleanup after each test function or data row,
// so a test starts with its own window. Tests that need the machine to move call TuringUpdate
// directly instead of waiting for the timer, and RenderState redraws the read-outs from the turing
// globals. Those globals outlive the window, so the tests that follow a change to them rely on a
// new window starting from a reset machine.
class FormMainTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fixture_ = std::make_unique<FormFixture>();
    QVERIFY(fixture_->active);
  }
  // The old fixture has to go before init builds the next one. make_unique runs before the
  // assignment deletes the old object, whose destructor would then set uturing::FormMain to null
  // under the new window.
  void cleanup() { fixture_.reset(); }

  void opensInItsStartState() {
    uturing::TFormMain& f = *fixture_->form;
    QCOMPARE(f.windowTitle(), QString("Turing-Maschine: Fleißiger Biber"));
    QCOMPARE(f.Band->text(), ResetLine());
    QCOMPARE(f.lblCounter->text(), QString("Schritte: 0"));
    QCOMPARE(f.lblOnes->text(), QString("Anzahl '1': 0"));
    QCOMPARE(f.edtRender->text(), QString("1"));
    QCOMPARE(f.StartText->text(), QString(">0"));
    QCOMPARE(f.tbDelay->value(), 1);
    QCOMPARE(f.tbDelay->minimum(), 1);
    QCOMPARE(f.tbDelay->maximum(), 5);
    QVERIFY(!f.TuringTimer->Enabled());
    QCOMPARE(f.TuringTimer->Interval(), 200);
    // The global has to agree with the "1" shown in the edtRender box above.
    QCOMPARE(turing::StepsPerTick, 1);
    QCOMPARE(FormFixture::Focus(), f.BtnStart);
    QVERIFY(f.BtnStart->isEnabled() && f.BtnReset->isEnabled() && f.BtnStop->isEnabled());
    QCOMPARE(fixture_->Current(), QPoint(1, 1));
    QVERIFY(fixture_->reports.isEmpty());

    const auto expected = [](int column, int row) {
      const auto c = static_cast<std::size_t>(column);
      const auto r = static_cast<std::size_t>(row);
      // Row 0 is tested first, so r - 1 cannot wrap around for the header row, and the corner cell
      // comes from the symbol headers. Cell (2, 3), for example, is rules[2][1].
      const std::string_view text = row == 0      ? known::kSymbolHeaders[c]
                                    : column == 0 ? known::kStateHeaders[r - 1]
                                                  : known::kDefault.rules[r - 1][c - 1];
      // The length is passed along because a string_view need not end in a null character.
      return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    };
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 3; ++column) {
        // The text is read by two routes, the grid's own CellText and the model's display data,
        // which must agree.
        QCOMPARE(fixture_->Cell(column, row), expected(column, row));
        QCOMPARE(f.Tafel->model()->index(row, column).data().toString(), expected(column, row));
      }
    }
  }

  void spaceOnTheFocusedStartButtonStarts() {
    // The key goes to whichever widget has the focus, so this also depends on BtnStart having it
    // at start.
    FormFixture::Key(Qt::Key_Space);
    QVERIFY(fixture_->form->TuringTimer->Enabled());
  }

  void controlsStandAtTheirRectangles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("Tafel") << "Tafel" << QRect(24, 40, 265, 185);
    QTest::newRow("BtnStart") << "BtnStart" << QRect(304, 40, 161, 25);
    QTest::newRow("BtnStop") << "BtnStop" << QRect(488, 40, 161, 25);
    QTest::newRow("tbDelay") << "tbDelay" << QRect(400, 80, 297, 45);
    QTest::newRow("edtRender") << "edtRender" << QRect(480, 124, 73, 24);
    QTest::newRow("BtnReset") << "BtnReset" << QRect(584, 184, 145, 25);
    QTest::newRow("StartText") << "StartText" << QRect(120, 248, 121, 24);
    QTest::newRow("Band") << "Band" << QRect(120, 288, 609, 24);
    // Labels keep their left and top; their size follows the caption.
    QTest::newRow("Label1") << "Label1" << QRect(24, 16, 0, 0);
    QTest::newRow("lblDelay") << "lblDelay" << QRect(304, 88, 0, 0);
    QTest::newRow("lblRenderUpdate") << "lblRenderUpdate" << QRect(304, 128, 0, 0);
    QTest::newRow("lblCounter") << "lblCounter" << QRect(304, 160, 0, 0);
    QTest::newRow("lblOnes") << "lblOnes" << QRect(304, 184, 0, 0);
    QTest::newRow("Label2") << "Label2" << QRect(24, 252, 0, 0);
    QTest::newRow("Label3") << "Label3" << QRect(24, 292, 0, 0);
  }
  void controlsStandAtTheirRectangles() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    auto* widget = fixture_->form->Control<QWidget>(name.toStdString());
    // A width of 0 in the data marks a label, for which only the position is exact. Its size
    // depends on the caption and on the font, which may be either of two families, so the height
    // is checked against a range.
    if (rect.width() == 0) {
      QCOMPARE(widget->pos(), rect.topLeft());
      QVERIFY(widget->width() > 0 && widget->height() >= 14 && widget->height() <= 20);
    } else {
      QCOMPARE(widget->geometry(), rect);
    }
  }

  void windowIsFixedWhiteAndWithoutMaximise() {
    uturing::TFormMain& f = *fixture_->form;
    // Equal actual, minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(f.size(), QSize(756, 338));
    QCOMPARE(f.minimumSize(), QSize(756, 338));
    QCOMPARE(f.maximumSize(), QSize(756, 338));
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(f.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(f.font().pixelSize(), 13);
    // QFontInfo names the font really in use, while QFont::family would only return the one asked
    // for.
    const QString family = QFontInfo(f.font()).family();
    QVERIFY2(family == "Verdana" || family == "DejaVu Sans", qPrintable(family));
  }

  void gridShowsAllCellsWithoutScrollBars() {
    widgets::TStringGrid* grid = fixture_->form->Tafel;
    QCOMPARE(grid->columnWidth(0), 85);
    QCOMPARE(grid->rowHeight(0), 25);
    // Three columns of 85 make 255 and seven rows of 25 make 175, which leaves 10 pixels each way
    // in the 265 by 185 grid for lines and frame.
    const QRect last = grid->visualRect(grid->model()->index(6, 2));
    QVERIFY(last.right() < 265 && last.bottom() < 185);
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
    QVERIFY(!grid->verticalScrollBar()->isVisible());
  }

  void tabVisitsTheControlsInOrder() {
    uturing::TFormMain& f = *fixture_->form;
    // The walk begins at BtnStart, which has the focus at start, so eight Tabs close the circle
    // there and one Backtab then leads to Tafel.
    const QList<QWidget*> order = {f.BtnStop,   f.tbDelay, f.edtRender, f.BtnReset,
                                   f.StartText, f.Band,    f.Tafel,     f.BtnStart};
    for (QWidget* next : order) {
      FormFixture::Key(Qt::Key_Tab);
      QCOMPARE(FormFixture::Focus(), next);
    }
    FormFixture::Key(Qt::Key_Backtab);
    QCOMPARE(FormFixture::Focus(), f.Tafel);
  }

  void tapeLineAfterTheSecondStep() {
    uturing::TFormMain& f = *fixture_->form;
    // The first rule, "0,1,S", writes a 0 over a 0 and stays, so only the step counter changes.
    // The second step writes a 1 and moves right. The line follows the head, so the 1 becomes the
    // last of the 36 cells on the left.
    f.TuringUpdate(nullptr);
    QCOMPARE(f.Band->text(), ResetLine());
    QCOMPARE(f.lblCounter->text(), QString("Schritte: 1"));
    f.TuringUpdate(nullptr);
    QCOMPARE(f.Band->text(), Zeros(35) + "1 [ 0 ] " + Zeros(50));
    QCOMPARE(f.lblCounter->text(), QString("Schritte: 2"));
    QCOMPARE(f.lblOnes->text(), QString("Anzahl '1': 1"));
  }

  void ruleWrittenCharacterShowsButIsNoOne() {
    uturing::TFormMain& f = *fixture_->form;
    // The byte E4 is ä in Latin-1, and the comma ends the hex escape. The 1 in this rule is the
    // next state, not a written symbol, so the count of ones stays 0.
    f.Tafel->SetCellText(1, 1, "\xE4,1,S");
    f.TuringUpdate(nullptr);
    QCOMPARE(f.Band->text(), Zeros(36) + QString::fromUtf8(" [ ä ] ") + Zeros(50));
    QCOMPARE(f.lblOnes->text(), QString("Anzahl '1': 0"));
  }

  void countersGrowToTheRight() {
    uturing::TFormMain& f = *fixture_->form;
    const QRect counter = f.lblCounter->geometry();
    const QRect ones = f.lblOnes->geometry();
    turing::StepCount = 2133493;
    // Replacing 1915 characters by 1915 others keeps the length of the tape unchanged.
    turing::Tape.replace(0, 1915, 1915, '1');
    f.RenderState(nullptr);
    QCOMPARE(f.lblCounter->text(), QString("Schritte: 2133493"));
    QCOMPARE(f.lblOnes->text(), QString("Anzahl '1': 1915"));
    QCOMPARE(f.lblCounter->pos(), counter.topLeft());
    QVERIFY(f.lblCounter->width() > counter.width());
    QVERIFY(f.lblOnes->width() > ones.width());
  }

  void typingIntoTheTapeViewIsOverwrittenAtTheNextRefresh() {
    uturing::TFormMain& f = *fixture_->form;
    // The click gives Band the focus, so that the typed keys reach it.
    fixture_->Click(f.Band);
    FormFixture::Type("abc");
    QVERIFY(f.Band->text().contains("abc"));
    // The line is built anew from turing::Tape, which the typing never touched, so "abc"
    // disappears.
    f.RenderState(nullptr);
    QCOMPARE(f.Band->text(), ResetLine());
    QCOMPARE(turing::Tape, std::string(100000, '0'));
  }

 private:
  std::unique_ptr<FormFixture> fixture_;
};

// Expands to a main function that runs the private slots in the order of their declaration. The
// .moc include after it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(FormMainTest)
#include "form_main_test.moc"
