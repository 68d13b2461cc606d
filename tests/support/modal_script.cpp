#include "modal_script.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace vkprobe::ui::test {

namespace {

// The dialog as a failure names it: its class and its title.
std::string Describe(QWidget* dialog) {
  return std::string(dialog->metaObject()->className()) + " \"" +
         dialog->windowTitle().toStdString() + "\"";
}

}  // namespace

ModalScript& ModalScript::Then(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

void ModalScript::Run(const std::function<void()>& action) {
  since_.start();
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start();
  action();
  timer_.stop();
  timer_.disconnect();
}

void ModalScript::Poll() {
  const bool late = since_.elapsed() > limit_.count();
  QWidget* dialog = QApplication::activeModalWidget();
  if (given_up_) {
    if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    return;
  }
  if (dialog == nullptr) {
    waiting_ = nullptr;
    return;
  }
  if (dialog == current_) {
    if (late) GiveUp("its dialog " + Describe(dialog) + " is still open");
    return;
  }
  if (steps_.empty()) {
    current_ = dialog;
    ++extra_;
    if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    return;
  }
  // Keys typed before the dialog is active go to the window that still is, and may open a
  // dialog there that no step answers.
  if (!dialog->isActiveWindow()) {
    if (dialog != waiting_) {
      waiting_ = dialog;
      since_.start();
    } else if (late) {
      GiveUp("its dialog " + Describe(dialog) + " never became the active window");
    }
    return;
  }
  current_ = dialog;
  waiting_ = nullptr;
  ++taken_;
  since_.start();
  Step step = std::move(steps_.front());
  steps_.pop_front();
  step(dialog);
}

void ModalScript::GiveUp(const std::string& what) {
  ADD_FAILURE() << "modal script, step " << (taken_ + (waiting_ ? 1 : 0)) << ": " << what
                << " after " << limit_.count() << " ms";
  given_up_ = true;
  // Nested dialogs close from the innermost out; a bound in case one refuses to.
  constexpr int kMostNested = 16;
  for (int i = 0; i < kMostNested; ++i) {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) break;
    d->reject();
  }
}

ModalScript::Step AcceptMessageBox(QString* text) {
  return [text](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    *text = box->text();
    box->accept();
  };
}

ModalScript::Step ChooseFile(const QString& path, QString* caption) {
  return [path, caption](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    *caption = dialog->windowTitle();
    if (files != nullptr && name != nullptr) {
      // A pause after each key, as a person types, lets the dialog's completion keep up;
      // typed at once, a path can end up cut to its file name.
      QTest::keyClicks(name, path, Qt::NoModifier, 5);
      // As a person does when the completion list has popped up: Esc closes it first.
      if (QWidget* completions = QApplication::activePopupWidget()) {
        QTest::keyClick(completions, Qt::Key_Escape);
      }
      QTest::keyClick(name, Qt::Key_Return);
    }
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the file dialog " << caption->toStdString() << " did not take "
                    << path.toStdString();
      if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    }
  };
}

}  // namespace vkprobe::ui::test
