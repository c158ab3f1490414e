// What a screen reader is told: roles and names of every control, read-outs that follow the
// machine with change events, the rule grid as a table with its real headers, the cell
// editor's name, and reports that open over the window.
#include <QAccessible>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

// Qt delivers accessibility events only while the platform's accessibility is on; a screen
// reader turns it on, a test has to do it through the platform integration.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "form_fixture.h"
#include "machine_state.h"

namespace {

struct SeenEvent {
  QAccessible::Event type;
  QObject* object;
  int child;
};
std::vector<SeenEvent>* seen = nullptr;

void RecordEvent(QAccessibleEvent* event) {
  if (seen != nullptr) seen->push_back({event->type(), event->object(), event->child()});
}

QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QAccessible::installUpdateHandler(RecordEvent);
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform != nullptr);
    platform->setActive(true);
  }
  void init() {
    events_.clear();
    seen = &events_;
    fixture_ = std::make_unique<FormFixture>();
    QVERIFY(fixture_->active);
    f_ = fixture_->form.get();
  }
  void cleanup() {
    fixture_.reset();
    seen = nullptr;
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
    QCOMPARE(cell->text(QAccessible::Description), QString("Zustand Z2, Zeichen 1"));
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
    QCOMPARE(Of(editor)->text(QAccessible::Name), QString("Zustand Z2, Zeichen 1"));
    QCOMPARE(Of(editor)->role(), QAccessible::EditableText);
    // The editor has the focus now, not the cell under it, and is found from the grid down.
    QVERIFY(!Of(f_->Tafel)->tableInterface()->cellAt(2, 1)->state().focused);
    QCOMPARE(Of(f_->Tafel)->focusChild(), Of(editor));
    QCOMPARE(Of(f_->Tafel)->child(Of(f_->Tafel)->childCount() - 1), Of(editor));
    QCOMPARE(Of(f_->Tafel)->indexOfChild(Of(editor)), 21);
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
    const QPoint offset = box_frame.center() - f_->frameGeometry().center();
    QVERIFY2(
        offset.manhattanLength() <= 4,
        qPrintable(QString("box centre %1,%2 off the window's").arg(offset.x()).arg(offset.y())));
  }

 private:
  std::vector<SeenEvent> events_;
  std::vector<bool> inspected_;
  std::unique_ptr<FormFixture> fixture_;
  uturing::TFormMain* f_ = nullptr;
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
