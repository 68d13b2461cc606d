// The modal input dialog used to add and edit parameter lines.
#pragma once

#include <QString>
#include <string>

class QDialog;
class QHBoxLayout;

namespace vkprobe::ui {

// "OK" (the default button, which accepts) and "Cancel" (which rejects) of a dialog that asks
// for a line, made in that order and laid out at the right of a row.
QHBoxLayout* OkCancelButtons(QDialog& dialog);

// Centred on the screen, not resizable: `prompt` word-wrapped above one line field that takes
// at most 255 characters and starts with `default_text`, all of it selected; "OK" is the
// default button, "Cancel" answers Esc. Returns the field exactly as typed on "OK" and
// `default_text` unchanged on "Cancel", Esc or the close box.
std::string InputBox(const QString& caption, const QString& prompt,
                     const std::string& default_text);

}  // namespace vkprobe::ui
