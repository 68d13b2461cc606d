// Plays the user's part in modal dialogs: each step receives the next modal dialog that opens
// while an action runs (found through QApplication::activeModalWidget()) and answers it, for
// example with keystrokes.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace vkprobe::ui::test {

class ModalScript {
 public:
  using Step = std::function<void(QWidget* dialog)>;

  ModalScript& Then(Step step);
  // Runs `action` (which opens the dialogs) and returns when it has returned; a dialog left
  // over after the steps ran out is rejected so that the test cannot hang.
  void Run(const std::function<void()>& action);
  // The steps that never met a dialog.
  std::size_t Unused() const { return steps_.size(); }
  // How many dialogs opened that had no step left.
  int Extra() const { return extra_; }

 private:
  void Poll();

  std::deque<Step> steps_;
  QPointer<QWidget> current_;
  int extra_ = 0;
  QTimer timer_;
};

// A step that expects a message box, keeps its text in `*text` and presses its button.
ModalScript::Step AcceptMessageBox(QString* text);

}  // namespace vkprobe::ui::test
