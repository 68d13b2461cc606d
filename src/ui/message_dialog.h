// The program's message dialog: modal, centred on the screen, captioned with the application
// title, no icon, one "OK" (Enter, Esc and the close box close it too). The text wraps at half
// the screen width; CR, LF or both start a line, tabs are expanded, "&" marks a mnemonic.
#pragma once

#include <QDialog>
#include <string>

namespace vkprobe::ui {

class MessageDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MessageDialog(const std::string& text);

  // The 8-bit text as given, before any rendering rule.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Shows `text` and returns once the dialog is closed, however it was closed.
void ShowMessage(const std::string& text);

}  // namespace vkprobe::ui
