// The answer box and its text rules: line breaks count as CR LF, setting the text the box
// already holds does nothing (caret and scroll stay), and the box shows nothing after a NUL.
// The box keeps up with answers of tens of megabytes in any shape: it lays out only the part
// it shows, and setting or reading its text takes time linear in the text.
#pragma once

#include <QPlainTextEdit>
#include <string>

namespace vkprobe::ui {

// A new answer box in `parent`: word wrap on, no scroll bars, editable, Tab moves the focus on.
QPlainTextEdit* NewMemo(QWidget* parent);

// Every CR, LF or CR LF of `text` as CR LF.
std::string WithCrLf(const std::string& text);

// The box's whole text as 8-bit text, its line breaks as CR LF.
std::string MemoText(const QPlainTextEdit& memo);

// Shows `text` in `memo`, a box that NewMemo made.
void SetMemoText(QPlainTextEdit& memo, const std::string& text);

}  // namespace vkprobe::ui
