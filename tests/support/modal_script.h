// Plays the user's part in modal dialogs: each step receives the next modal dialog that opens
// while an action runs (found through QApplication::activeModalWidget()) once that dialog is
// the active window, as a user's keystrokes reach only the active window, and answers it, for
// example with keystrokes. A script that cannot go on for 30 s fails the test, naming its step,
// and closes the dialogs left open, so that the test ends instead of hanging.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <deque>
#include <functional>
#include <string>

namespace vkprobe::ui::test {

class ModalScript {
 public:
  using Step = std::function<void(QWidget* dialog)>;

  // Longest a step may wait for its dialog to become active, or leave its dialog open.
  static constexpr std::chrono::milliseconds kStepLimit = std::chrono::seconds(30);

  // `limit` is shortened only by the test of the script itself.
  explicit ModalScript(std::chrono::milliseconds limit = kStepLimit) : limit_(limit) {}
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
  // Fails the test with `what` about the step now due, and rejects every open modal dialog.
  void GiveUp(const std::string& what);

  std::chrono::milliseconds limit_;
  std::deque<Step> steps_;
  int taken_ = 0;  // steps begun so far
  QPointer<QWidget> current_;
  QPointer<QWidget> waiting_;  // the dialog of the next step, until it is active
  QElapsedTimer since_;        // since the last step began or its dialog appeared
  bool given_up_ = false;
  int extra_ = 0;
  QTimer timer_;
};

// A step that expects a message box, keeps its text in `*text` and presses its button.
ModalScript::Step AcceptMessageBox(QString* text);

// A step that expects a file dialog, keeps its caption in `*caption`, types `path` into its
// file name field and presses Enter; a dialog that stays open after that fails and is closed.
ModalScript::Step ChooseFile(const QString& path, QString* caption);

}  // namespace vkprobe::ui::test
