/*
 * Drives the global forms with simulated clicks, keys and page scripts. Waiting goes through
 * WaitFor, which keeps the event loop running so that windows, page and timers can progress. Modal
 * dialogs block the click that opens them, so their reaction is queued with OnNextModal before
 * that click.
 */
#include "window_steps.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <optional>

#include "login/Unit2.h"
#include "main/Unit1.h"
#include "sandbox_process.h"
#include "ui/message_dialog.h"

namespace vkprobe::e2e {

namespace {

constexpr int kModalPollMs = 20;

}  // namespace

bool WaitFor(const std::function<bool()>& condition, int timeout_ms) {
  return QTest::qWaitFor(condition, timeout_ms);
}

QVariant RunInPage(const QString& script) {
  // Shared with the callback, which may still arrive after the wait has timed out and this
  // function has returned. The optional tells "no answer yet" from a script whose result is null.
  auto result = std::make_shared<std::optional<QVariant>>();
  Form2->WebBrowser1->RunJavaScript(script, [result](const QVariant& v) { *result = v; });
  WaitFor([&] { return result->has_value(); });
  return result->value_or(QVariant());
}

void OpenLoginPage() {
  QTest::mouseClick(Form1->Button1, Qt::LeftButton);
  ASSERT_TRUE(Form2->isVisible());
  ASSERT_TRUE(WaitFor([] {
    return RunInPage("document.getElementById('email') !== null").toBool();
  })) << "the login form did not load";
}

void LogIn(const QString& password) {
  OpenLoginPage();
  SubmitLogin(password);
}

void SubmitLogin(const QString& password) {
  // The values go between single quotes unescaped, so a password must contain no quote or
  // backslash.
  RunInPage(QStringLiteral("document.getElementById('email').value = '%1';"
                           "document.getElementById('pass').value = '%2';"
                           "document.querySelector('#login button').click(); true")
                .arg(kUser, password));
}

// Grabs the view afresh on each poll and compares every pixel with the top left one; a single
// differing pixel is enough.
bool PagePainted() {
  return WaitFor([] {
    const QImage view = Form2->WebBrowser1->Widget()->grab().toImage();
    for (int y = 0; y < view.height(); ++y) {
      for (int x = 0; x < view.width(); ++x) {
        if (view.pixel(x, y) != view.pixel(0, 0)) return true;
      }
    }
    return false;
  });
}

void OnNextModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      // Stopped before acting, since act may process events and a further tick would act twice.
      // The timer is deleted later because its own signal is still being delivered.
      timer->stop();
      timer->deleteLater();
      act(dialog);
    }
  });
  timer->start(kModalPollMs);
}

void AddParameter(const QString& line) {
  OnNextModal([line](QWidget* dialog) {
    QLineEdit* field = dialog->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, line);
    QTest::keyClick(field, Qt::Key_Return);
  });
  QTest::mouseClick(Form1->Button3, Qt::LeftButton);
}

void CloseNextMessage(const std::shared_ptr<std::string>& text) {
  OnNextModal([text](QWidget* dialog) {
    // The text is read before Enter closes the dialog. A modal of another type is closed too, but
    // leaves the text unchanged.
    if (auto* message = qobject_cast<ui::MessageDialog*>(dialog)) *text = message->Text();
    QTest::keyClick(dialog, Qt::Key_Return);
  });
}

}  // namespace vkprobe::e2e
