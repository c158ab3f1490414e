// The application object: title, message loop, the main form, and the default error report.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QTranslator;
class QWidget;

namespace widgets {

class TApplication {
 public:
  // Shows one error report: caption and message. Tests put an observer here; the default is a
  // modal message box.
  using ReportSink = std::function<void(const QString& caption, const QString& message)>;

  TApplication();  // needs a QApplication to exist
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void SetTitle(const QString& title);
  const QString& Title() const { return title_; }

  // The form that Run shows and whose closing ends the loop.
  void SetMainForm(QWidget* form) { main_form_ = form; }
  QWidget* MainForm() const { return main_form_; }
  int Run();

  // The default error report for a failure that reached the event dispatch.
  void HandleException(const std::exception& error);
  void SetReportSink(ReportSink sink) { sink_ = std::move(sink); }
  // The default report: a modal message box with the error icon and an OK button, owned by
  // the active window (the main form when none is active).
  static void MessageBoxReport(const QString& caption, const QString& message);

  // The text shown for a message: a full stop is added unless it already ends in "." or a
  // character below it.
  static QString ReportText(const QString& message);

  // Whether Qt's German texts (context menus, standard buttons) were found and are in use.
  bool QtTextsInGerman() const { return qt_translator_ != nullptr; }

 private:
  QString title_;
  QWidget* main_form_ = nullptr;
  ReportSink sink_;
  std::unique_ptr<QTranslator> qt_translator_;
};

extern TApplication* Application;

}  // namespace widgets
