#include "modal_script.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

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

}  // namespace vkprobe::ui::test
