#include "modal_script.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace vkprobe::ui::test {

ModalScript& ModalScript::Then(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

void ModalScript::Run(const std::function<void()>& action) {
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start();
  action();
  timer_.stop();
  timer_.disconnect();
}

void ModalScript::Poll() {
  QWidget* dialog = QApplication::activeModalWidget();
  if (dialog == nullptr || dialog == current_) return;
  // Keys go where the focus is: until the dialog is the active window, they would reach the
  // window behind it, whose shortcuts could open a dialog of their own.
  if (dialog != waiting_for_) {
    waiting_for_ = dialog;
    waited_.start();
  }
  if (!dialog->isActiveWindow()) {
    if (waited_.elapsed() < kActivationWaitMs) return;
    ADD_FAILURE() << "the dialog " << dialog->windowTitle().toStdString()
                  << " did not become the active window";
    current_ = dialog;
    if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    return;
  }
  current_ = dialog;
  if (steps_.empty()) {
    ++extra_;
    if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    return;
  }
  Step step = std::move(steps_.front());
  steps_.pop_front();
  step(dialog);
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
