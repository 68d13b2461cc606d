// The answer box's text rules: line breaks count as CR LF, setting the text the box already
// holds does nothing (caret and scroll stay), and the box shows nothing after a NUL.
#pragma once

#include <QPlainTextEdit>
#include <string>

namespace vkprobe::ui {

// Every CR, LF or CR LF of `text` as CR LF.
std::string WithCrLf(const std::string& text);

// The box's whole text as 8-bit text, its line breaks as CR LF.
std::string MemoText(const QPlainTextEdit& memo);

void SetMemoText(QPlainTextEdit& memo, const std::string& text);

}  // namespace vkprobe::ui
