// What a screen reader is told: roles and names of every control, read-outs that follow the
// machine with change events, the rule grid as a table with its real headers, the cell
// editor's name, and reports that open over the window.
#include <QAccessible>
#include <QLibrary>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "core/machine_state.h"
#include "tests/window/accessibility_events.h"
#include "tests/window/form_fixture.h"
#include "widgets/read_out_panel.h"

namespace {

QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(SwitchOnAccessibility()); }
  void init() {
    events_.clear();
    RecordAccessibilityEvents(&events_);
    fixture_ = std::make_unique<FormFixture>();
    QVERIFY(fixture_->active);
    f_ = fixture_->form.get();
  }
  void cleanup() {
    fixture_.reset();
    RecordAccessibilityEvents(nullptr);
  }

  void everyControlHasItsRoleAndName() {
    struct Expected {
      QObject* object;
      QAccessible::Role role;
      QString name;
    };
    const Expected table[] = {
        {f_, QAccessible::Window, "Turing-Maschine: Fleißiger Biber"},
        {f_->BtnStart, QAccessible::Button, "Maschine starten"},
        {f_->BtnStop, QAccessible::Button, "Maschine stoppen"},
        {f_->BtnReset, QAccessible::Button, "Zurücksetzen"},
        {f_->tbDelay, QAccessible::Slider, "Verzögerung"},
        {f_->edtRender, QAccessible::EditableText, "Schritte pro Zeiteinheit"},
        {f_->StartText, QAccessible::EditableText, "Startinschrift"},
        {f_->Band, QAccessible::EditableText, "Bandinschrift"},
        {f_->Tafel, QAccessible::Table, "Turing-Tafel"},
        {f_->lblCounter, QAccessible::StaticText, "Schritte: 0"},
        {f_->lblOnes, QAccessible::StaticText, "Anzahl '1': 0"},
    };
    for (const Expected& e : table) {
      QAccessibleInterface* iface = Of(e.object);
      QVERIFY2(iface != nullptr, qPrintable(e.object->objectName()));
      QCOMPARE(iface->role(), e.role);
      QCOMPARE(iface->text(QAccessible::Name), e.name);
    }
  }

  void readOutsFollowTheMachineWithChangeEvents() {
    f_->Tafel->SetCellText(1, 2, "1,0,R");  // Z1 on a 0 halts after writing a 1
    turing::StepsPerTick = 10;
    events_.clear();
    f_->TuringUpdate(nullptr);
    QCOMPARE(Of(f_->lblCounter)->text(QAccessible::Name), QString("Schritte: 2"));
    QCOMPARE(Of(f_->lblOnes)->text(QAccessible::Name), QString("Anzahl '1': 1"));
    QVERIFY(Of(f_->Band)->text(QAccessible::Value).contains("1 [ 0 ]"));
    auto sent = [this](QObject* object, QAccessible::Event type) {
      return std::count_if(events_.begin(), events_.end(), [&](const SeenEvent& e) {
        return e.object == object && e.type == type;
      });
    };
    QCOMPARE(sent(f_->lblCounter, QAccessible::NameChanged), 1);
    QCOMPARE(sent(f_->lblOnes, QAccessible::NameChanged), 1);
    QVERIFY(sent(f_->Band, QAccessible::TextUpdated) + sent(f_->Band, QAccessible::TextInserted) +
                sent(f_->Band, QAccessible::ValueChanged) >=
            1);
  }

  void gridIsATableOfRulesWithTheFixedCellsAsHeaders() {
    QAccessibleInterface* grid = Of(f_->Tafel);
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(grid->childCount(), 21);
    QCOMPARE(table->columnDescription(1), QString("1"));
    QCOMPARE(table->rowDescription(2), QString("Zustand Z2"));

    QAccessibleInterface* cell = table->cellAt(2, 1);  // state Z2, symbol 1
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->text(QAccessible::Name), QString("0,4,L"));
    QCOMPARE(cell->text(QAccessible::Description), QString("Zustand Z2, Zeichen 1, bearbeitbar"));
    QVERIFY(cell->state().editable);
    QAccessibleTableCellInterface* position = cell->tableCellInterface();
    QCOMPARE(position->columnHeaderCells().size(), 1);
    QCOMPARE(position->columnHeaderCells()[0]->text(QAccessible::Name), QString("1"));
    QCOMPARE(position->columnHeaderCells()[0]->role(), QAccessible::ColumnHeader);
    QCOMPARE(position->rowHeaderCells()[0]->text(QAccessible::Name), QString("Zustand Z2"));
    QCOMPARE(position->rowHeaderCells()[0]->role(), QAccessible::RowHeader);
    QCOMPARE(position->rowIndex(), 2);
    QCOMPARE(position->columnIndex(), 1);
    QCOMPARE(grid->child(0)->text(QAccessible::Name), QString("Zeichen:"));
    QVERIFY(!grid->child(0)->state().editable);

    // A cell's change reaches assistive technology as it happens.
    events_.clear();
    f_->Tafel->SetCellText(2, 3, "1,1,R");
    QCOMPARE(cell->text(QAccessible::Name), QString("1,1,R"));
    QVERIFY(std::any_of(events_.begin(), events_.end(), [this, grid](const SeenEvent& e) {
      return e.object == f_->Tafel && e.type == QAccessible::NameChanged &&
             grid->child(e.child) == grid->tableInterface()->cellAt(2, 1);
    }));
  }

  void currentCellIsFocusedOnlyWhileTheGridHasTheFocus() {
    QAccessibleInterface* current = Of(f_->Tafel)->tableInterface()->cellAt(0, 0);  // (1, 1)
    f_->BtnStop->setFocus();
    QVERIFY(!current->state().focused);
    QVERIFY(Of(f_->Tafel)->focusChild() == nullptr);
    f_->Tafel->setFocus();
    QVERIFY(current->state().focused);

    // Moving the current cell announces the new one.
    events_.clear();
    FormFixture::Key(Qt::Key_Down);
    QAccessibleInterface* moved = Of(f_->Tafel)->tableInterface()->cellAt(1, 0);
    QVERIFY(moved->state().focused);
    QVERIFY(!current->state().focused);
    QVERIFY(std::any_of(events_.begin(), events_.end(), [this, moved](const SeenEvent& e) {
      return e.object == f_->Tafel && e.type == QAccessible::Focus &&
             Of(f_->Tafel)->child(e.child) == moved;
    }));
  }

  void cellEditorSaysWhichRuleItEdits() {
    fixture_->ClickCell(2, 3);
    FormFixture::Key(Qt::Key_F2);
    QLineEdit* editor = f_->Tafel->Editor();
    QVERIFY(editor != nullptr);
    QCOMPARE(Of(editor)->text(QAccessible::Name),
             QString("Bearbeitung der Regel für Zustand Z2, Zeichen 1"));
    QCOMPARE(Of(editor)->role(), QAccessible::EditableText);
    // The editor has the focus now, not the cell under it, and is found from the grid down.
    QVERIFY(!Of(f_->Tafel)->tableInterface()->cellAt(2, 1)->state().focused);
    QCOMPARE(Of(f_->Tafel)->focusChild(), Of(editor));
    QCOMPARE(Of(f_->Tafel)->child(Of(f_->Tafel)->childCount() - 1), Of(editor));
    QCOMPARE(Of(f_->Tafel)->indexOfChild(Of(editor)), 21);
    // Every object from the editor up to the window is its parent's child at the index the
    // parent gives it.
    QAccessibleInterface* iface = Of(editor);
    int levels = 0;
    while (iface->role() != QAccessible::Window) {
      QAccessibleInterface* parent = iface->parent();
      QVERIFY(parent != nullptr);
      const int index = parent->indexOfChild(iface);
      QVERIFY2(index >= 0, qPrintable(parent->text(QAccessible::Name)));
      QCOMPARE(parent->child(index), iface);
      iface = parent;
      ++levels;
    }
    QCOMPARE(levels, 2);  // editor, grid, window
  }

  // However the editor opens, its focus comes first, then its text and caret: screen readers
  // take text and caret events of an object without the focus for a silent move.
  void editorsFocusComesBeforeItsTextAndCaret_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("F2") << "F2";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("typed character") << "type";
    QTest::newRow("click on the current cell") << "click";
    QTest::newRow("Backspace") << "Backspace";
  }
  void editorsFocusComesBeforeItsTextAndCaret() {
    QFETCH(QString, how);
    fixture_->ClickCell(1, 2);
    events_.clear();
    if (how == "F2") FormFixture::Key(Qt::Key_F2);
    if (how == "Enter") FormFixture::Key(Qt::Key_Return);
    if (how == "type") FormFixture::Type("1");
    if (how == "click") fixture_->ClickCell(1, 2);
    if (how == "Backspace") FormFixture::Key(Qt::Key_Backspace);
    QLineEdit* editor = f_->Tafel->Editor();
    QVERIFY(editor != nullptr);
    std::vector<QAccessible::Event> editor_events;
    for (const SeenEvent& e : events_) {
      if (e.object == editor) editor_events.push_back(e.type);
    }
    // Events of the editor before it is shown (its creation) are not read; from then on its
    // focus comes first, and its text arrives after it.
    const auto shown =
        std::find(editor_events.begin(), editor_events.end(), QAccessible::ObjectShow);
    QVERIFY(shown != editor_events.end());
    QVERIFY(shown + 1 != editor_events.end());
    QCOMPARE(*(shown + 1), QAccessible::Focus);
    const auto textual = [](QAccessible::Event type) {
      return type == QAccessible::TextCaretMoved || type == QAccessible::TextInserted ||
             type == QAccessible::TextUpdated || type == QAccessible::TextSelectionChanged;
    };
    QVERIFY(std::none_of(editor_events.begin(), shown + 1, textual));
    const QString holds = how == "type" ? "1" : how == "Backspace" ? "" : "1,2,R";
    if (!holds.isEmpty()) QVERIFY(std::any_of(shown + 1, editor_events.end(), textual));
    QAccessibleTextInterface* text = Of(editor)->textInterface();
    QCOMPARE(text->text(0, text->characterCount()), holds);
    int start = -1;
    int end = -1;
    QCOMPARE(
        text->textAtOffset(text->characterCount() - 1, QAccessible::LineBoundary, &start, &end),
        holds);  // one line, the whole rule
    text->attributes(0, &start, &end);
    QCOMPARE(end - start, holds.size());
  }

  // Focus entering the grid, by Tab or when the editor closes, names the current cell after
  // the grid's own focus.
  void focusEnteringTheGridAnnouncesTheCurrentCell() {
    QAccessibleInterface* grid = Of(f_->Tafel);
    const auto cell_focus_after_grid = [&] {
      QCoreApplication::processEvents();
      const auto grid_focus = std::find_if(events_.begin(), events_.end(), [&](const SeenEvent& e) {
        return e.object == f_->Tafel && e.type == QAccessible::Focus && e.child < 0;
      });
      return std::any_of(grid_focus, events_.end(), [&](const SeenEvent& e) {
        return e.object == f_->Tafel && e.type == QAccessible::Focus &&
               grid->child(e.child) == grid->tableInterface()->cellAt(0, 0);
      });
    };
    events_.clear();
    FormFixture::Key(Qt::Key_Backtab);  // from "Maschine starten" back to the grid
    QCOMPARE(FormFixture::Focus(), f_->Tafel);
    QVERIFY(cell_focus_after_grid());
    FormFixture::Key(Qt::Key_F2);
    events_.clear();
    FormFixture::Key(Qt::Key_Return);  // closes the editor, in a queued call
    QTRY_COMPARE(FormFixture::Focus(), f_->Tafel);
    QVERIFY(cell_focus_after_grid());
  }

  // The read-outs are a status bar that says them as they stand. A run is heard from its start
  // to its end: that it runs, its read-outs every so often, and how it ended with the read-outs
  // once; a reset says the read-outs; Stop while stopped says nothing.
  void runIsHeardFromStartToEnd_data() {
    QTest::addColumn<QString>("rule");  // of Z1 on a 0
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("end");  // how the run is ended: "halt", "stop", "report"
    QTest::addColumn<QStringList>("heard");
    const QString start = "Maschine läuft";
    QTest::newRow("halt") << "1,0,R" << 1 << "halt"
                          << QStringList{start, "Maschine hält. Schritte: 2, Anzahl '1': 1"};
    QTest::newRow("stop") << "1,1,R" << 100000 << "stop"
                          << QStringList{start, "Maschine gestoppt. Schritte: 0, Anzahl '1': 0"};
    QTest::newRow("failing step") << "1,x,R" << 1 << "report"
                                  << QStringList{start,
                                                 "Maschine gestoppt. Schritte: 1, Anzahl '1': 0"};
  }
  void runIsHeardFromStartToEnd() {
    QFETCH(QString, rule);
    QFETCH(int, interval);
    QFETCH(QString, end);
    QFETCH(QStringList, heard);
    QAccessibleInterface* status = Of(f_->ReadOuts);
    QCOMPARE(status->role(), QAccessible::StatusBar);
    QCOMPARE(status->text(QAccessible::Name), QString("Schritte: 0, Anzahl '1': 0"));
    QCOMPARE(Of(f_->ReadOuts->Announcer())->role(), QAccessible::Notification);

    f_->Tafel->SetCellText(1, 2, rule.toStdString());
    turing::StepsPerTick = 10;
    f_->TuringTimer->SetInterval(interval);
    events_.clear();
    fixture_->Click(f_->BtnStart);
    if (end == "stop") fixture_->Click(f_->BtnStop);
    QTRY_VERIFY(!f_->TuringTimer->Enabled());
    QCOMPARE(Announcements(), heard);
    QCOMPARE(status->text(QAccessible::Name), heard.back().section(". ", 1));

    events_.clear();
    fixture_->Click(f_->BtnStop);  // stopped already
    QCOMPARE(Announcements(), QStringList{});
    fixture_->Click(f_->BtnReset);
    QCOMPARE(Announcements(), QStringList{"Schritte: 0, Anzahl '1': 0"});
    QCOMPARE(f_->ReadOuts->AnnouncementPoliteness(), widgets::Politeness::Assertive);
  }

  void aRunningMachineAnnouncesItsReadOutsEverySoOften() {
    f_->Tafel->SetCellText(1, 2, "0,1,S");  // stays on its cell for ever
    f_->SetRunPacing({.progress_milliseconds = 150, .quiet_milliseconds = 0});
    f_->TuringTimer->SetInterval(10);
    fixture_->Click(f_->BtnStart);
    // The start is said at once; the read-outs after whatever the screen reader is saying.
    QCOMPARE(f_->ReadOuts->AnnouncementPoliteness(), widgets::Politeness::Assertive);
    QTRY_VERIFY(Announcements().size() >= 2);
    QCOMPARE(f_->ReadOuts->AnnouncementPoliteness(), widgets::Politeness::Polite);
    QTest::qWait(250);
    fixture_->Click(f_->BtnStop);
    QCOMPARE(f_->ReadOuts->AnnouncementPoliteness(), widgets::Politeness::Assertive);
    const QStringList heard = Announcements();
    QVERIFY2(heard.size() >= 3 && heard.size() <= 5, qPrintable(heard.join(" | ")));
    QVERIFY(heard.front() == "Maschine läuft" && heard.back().startsWith("Maschine gestoppt. "));
    for (qsizetype i = 1; i + 1 < heard.size(); ++i) QVERIFY(heard[i].startsWith("Schritte: "));
  }

  // While the machine runs, the tape box and the counters send no change events, whatever the
  // focus; when it stops, each tells its change once. Focus still passes.
  void readOutsAreHeldWhileTheMachineRuns() {
    f_->Tafel->SetCellText(1, 2, "1,1,R");  // never halts, writes a 1 at every step
    f_->TuringTimer->SetInterval(1);
    fixture_->Click(f_->BtnStart);
    FormFixture::Key(Qt::Key_Backtab);  // from the window to the tape box
    QCOMPARE(FormFixture::Focus(), f_->Band);
    events_.clear();
    QTRY_VERIFY(turing::StepCount >= 50);
    QCOMPARE(ChangeEventsOf({f_->Band, f_->lblCounter, f_->lblOnes}), 0);
    FormFixture::Key(Qt::Key_Backtab);
    QVERIFY(Sent(f_->StartText, QAccessible::Focus) == 1);
    events_.clear();
    fixture_->Click(f_->BtnStop);
    QCOMPARE(Sent(f_->Band, QAccessible::TextUpdated), 1);
    QCOMPARE(Sent(f_->lblCounter, QAccessible::NameChanged), 1);
    QCOMPARE(Sent(f_->lblOnes, QAccessible::NameChanged), 1);
    QVERIFY(Of(f_->Band)->text(QAccessible::Value).contains("1 [ 0 ]"));
  }

  // An edit box's caret and selection are told only while it has the focus and after its focus:
  // the select-all of Tab and the deselect of leaving are not read as changes of their own.
  void editBoxesTellTheirSelectionOnlyWithTheFocus() {
    FormFixture::Key(Qt::Key_Backtab);  // Start to the grid
    FormFixture::Key(Qt::Key_Backtab);  // to the tape box, its text selected
    QCOMPARE(FormFixture::Focus(), f_->Band);
    QVERIFY(f_->Band->hasSelectedText());
    events_.clear();
    FormFixture::Key(Qt::Key_Backtab);  // to the start inscription
    FormFixture::Key(Qt::Key_Backtab);  // to Reset
    const auto text_event = [](QAccessible::Event type) {
      return type == QAccessible::TextSelectionChanged || type == QAccessible::TextCaretMoved;
    };
    bool focused = false;
    for (const SeenEvent& e : events_) {
      if (e.object == f_->StartText && e.type == QAccessible::Focus) focused = true;
      if (e.object == f_->Band) QVERIFY2(!text_event(e.type), "the box left says it deselected");
      if (e.object == f_->StartText && text_event(e.type)) {
        QVERIFY2(focused, "the box's selection is told before its focus");
      }
    }
    QVERIFY(focused);
    // A box with the focus tells its caret as the user moves it.
    FormFixture::Key(Qt::Key_Tab);
    events_.clear();
    FormFixture::Key(Qt::Key_Home);
    QCOMPARE(Sent(f_->StartText, QAccessible::TextCaretMoved), 1);
  }

  // A character's rectangle for every offset a screen reader may ask for: none before the text
  // or past its end, where there was an out-of-bounds read.
  void editBoxCharacterRectanglesStayInTheText() {
    QAccessibleTextInterface* text = Of(f_->StartText)->textInterface();
    const int count = text->characterCount();  // ">0"
    QCOMPARE(count, 2);
    for (const int outside : {-1, -100, count + 1, count + 100}) {
      QVERIFY2(text->characterRect(outside).isEmpty(), qPrintable(QString::number(outside)));
    }
    const QRect first = text->characterRect(0);
    const QRect second = text->characterRect(1);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(second.left() > first.left());
    QCOMPARE(text->characterRect(count).width(), 1);  // the caret's place after the text
  }

  // The delay slider says the delay it stands for, not its bare position.
  void sliderSpeaksItsDelay() {
    QAccessibleInterface* slider = Of(f_->tbDelay);
    QCOMPARE(slider->text(QAccessible::Name), QString("Verzögerung"));
    QCOMPARE(slider->text(QAccessible::Description), QString("1 ms"));
    QCOMPARE(slider->valueInterface()->currentValue().toInt(), 1);
    f_->tbDelay->setFocus();
    FormFixture::Key(Qt::Key_Right);
    QCOMPARE(slider->text(QAccessible::Description), QString("50 ms"));
    QCOMPARE(slider->valueInterface()->currentValue().toInt(), 50);
    QCOMPARE(slider->valueInterface()->maximumValue().toInt(), 1000);
    slider->valueInterface()->setCurrentValue(480);
    QCOMPARE(f_->tbDelay->value(), 4);
  }

  void reportOpensOverTheWindowThatIsActive() {
    fixture_->SetReportSink(widgets::TApplication::MessageBoxReport);
    f_->move(40, 30);
    f_->Tafel->SetCellText(1, 2, "1,x,R");  // the second step fails
    QMessageBox* box = nullptr;
    QRect box_frame;
    bool closed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (open == nullptr || !open->isVisible() || box != nullptr) return;
      box = open;
      box_frame = box->frameGeometry();
      inspected_ = {box->parentWidget() == f_,
                    box->windowModality() == Qt::ApplicationModal,
                    box->windowTitle() == "Turing-Maschine",
                    box->icon() == QMessageBox::Critical,
                    box->text() == "'x' ist kein gültiger Integerwert.",
                    box->buttons().size() == 1,
                    !(box->windowFlags() & Qt::WindowMinimizeButtonHint),
                    !(box->windowFlags() & Qt::WindowMaximizeButtonHint),
                    Of(box)->role() == QAccessible::AlertMessage};
      box->buttons()[0]->click();
      closed = true;
    });
    poll.start(5);
    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
    // owner, modal, caption, icon, text, one button, no minimise, no maximise, role
    QCOMPARE(inspected_, std::vector<bool>(9, true));
    // Wine's windows without a window manager place a dialog by a frame of their own.
    if (QGuiApplication::platformName() == "windows" &&
        QLibrary("ntdll").resolve("wine_get_version") != nullptr) {
      QSKIP("Wine without a window manager places dialogs off their owner's centre");
    }
    const QPoint offset = box_frame.center() - f_->frameGeometry().center();
    QVERIFY2(
        offset.manhattanLength() <= 4,
        qPrintable(QString("box centre %1,%2 off the window's").arg(offset.x()).arg(offset.y())));
  }

 private:
  // What the read-out panel's notification said, in order, since the events were cleared.
  QStringList Announcements() const { return ::Announcements(events_, f_->ReadOuts->Announcer()); }
  qsizetype Sent(QObject* object, QAccessible::Event type) const {
    return ::Sent(events_, object, type);
  }
  qsizetype ChangeEventsOf(std::initializer_list<QObject*> objects) const {
    return std::count_if(events_.begin(), events_.end(), [&](const SeenEvent& e) {
      return std::find(objects.begin(), objects.end(), e.object) != objects.end() &&
             e.type != QAccessible::Focus && e.type != QAccessible::StateChanged;
    });
  }

  std::vector<SeenEvent> events_;
  std::vector<bool> inspected_;
  std::unique_ptr<FormFixture> fixture_;
  uturing::TFormMain* f_ = nullptr;
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
