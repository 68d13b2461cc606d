// The modal script itself: a step meets its dialog only once that dialog is active, and a
// script that cannot go on fails its test, naming the step, instead of hanging.
#include "modal_script.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <QEvent>
#include <QMessageBox>

namespace vkprobe::ui::test {
namespace {

using namespace std::chrono_literals;

TEST(ModalScriptTest, AStepMeetsItsDialogOnlyOnceItIsActive) {
  bool active = false;
  QString text;
  ModalScript script;
  script.Then([&](QWidget* dialog) {
    active = dialog->isActiveWindow();
    AcceptMessageBox (&text)(dialog);
  });
  script.Run([] { QMessageBox::information(nullptr, "t", "one"); });
  EXPECT_TRUE(active);
  EXPECT_EQ(text, "one");
  EXPECT_EQ(script.Unused(), 0u);
}

TEST(ModalScriptTest, AStepThatLeavesItsDialogOpenFailsNamingIt) {
  ModalScript script(300ms);
  script.Then([](QWidget*) {});
  EXPECT_NONFATAL_FAILURE(
      script.Run([] {
        QMessageBox box(QMessageBox::Information, "stuck", "never answered");
        box.exec();
      }),
      "modal script, step 1: its dialog QMessageBox \"stuck\" is still open after 300 ms");
}

// Hands the activation on to another window whenever the watched one gets it.
class ActivationThief : public QObject {
 public:
  explicit ActivationThief(QWidget* to) : to_(to) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) to_->activateWindow();
    return false;
  }

 private:
  QWidget* to_;
};

TEST(ModalScriptTest, ADialogThatNeverBecomesActiveFailsTheNextStep) {
  ModalScript script(300ms);
  bool met = false;
  script.Then([&](QWidget*) { met = true; });
  QWidget other;
  other.show();
  ActivationThief thief(&other);
  EXPECT_NONFATAL_FAILURE(
      script.Run([&] {
        QMessageBox box(QMessageBox::Information, "inactive", "not for typing");
        box.installEventFilter(&thief);
        box.exec();
      }),
      "modal script, step 1: its dialog QMessageBox \"inactive\" never became the active "
      "window after 300 ms");
  EXPECT_FALSE(met);
}

}  // namespace
}  // namespace vkprobe::ui::test
