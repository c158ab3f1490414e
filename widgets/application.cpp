// The application object and its default error report.
#include "widgets/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QWidget>
#include <cassert>

#include "core/turing_error.h"

namespace widgets {

TApplication* Application = nullptr;

void TApplication::MessageBoxReport(const QString& caption, const QString& message) {
  // Owned by the window that is active, so that it opens centred over it and stays above it;
  // application-modal, so that no window takes input while it is open.
  QWidget* owner = QApplication::activeWindow();
  if (owner == nullptr && Application != nullptr) owner = Application->MainForm();
  QMessageBox box(
      QMessageBox::Critical, caption, message, QMessageBox::Ok, owner,
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

TApplication::TApplication() : sink_(MessageBoxReport) {
  assert(Application == nullptr && "there is one application object");
  Application = this;
  QApplication::setStyle(QStringLiteral("Fusion"));  // the same classic look on every desktop
  // The window is German whatever the user's locale, and so are the texts that Qt itself shows.
  // Without the translation file Qt's English texts remain.
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator.get())) {
    qt_translator_ = std::move(translator);
  }
}

TApplication::~TApplication() {
  if (qt_translator_ != nullptr) QCoreApplication::removeTranslator(qt_translator_.get());
  if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const QString& title) {
  title_ = title;
  QCoreApplication::setApplicationName(title);
}

int TApplication::Run() {
  if (main_form_ != nullptr) main_form_->show();
  return QApplication::exec();
}

QString TApplication::ReportText(const QString& message) {
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

void TApplication::HandleException(const std::exception& error) {
  // Our own errors carry their whole message, NULs included; what() would stop at the first.
  const std::string message = turing::MessageOf(error);
  sink_(title_,
        ReportText(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()))));
}

}  // namespace widgets
