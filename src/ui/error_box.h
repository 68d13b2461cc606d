// The standard error box: how an error that escaped a handler is shown before the program
// goes on. Application::notify() is its one caller for handlers; the browser's callbacks
// reach it through their own single wrapper.
#pragma once

#include <exception>
#include <string>

namespace vkprobe::ui {

// The box's text: the message, with a full stop added when the message is not empty and its
// last byte is greater than "." (a letter or digit gets one; ".", ")" or a line break not).
std::string ErrorBoxText(const std::string& message);

// Shows the box (error icon, "OK", captioned with the application title) owned by the active
// window, modal to the whole application, and returns when it is closed. A NUL in the message
// shows as the symbol U+2400 and the text goes on after it.
void ShowErrorBox(const std::string& message);

// The box for a caught error: the one path from every catch to the screen. A vkprobe::Error
// is shown with its whole message, NUL bytes included.
void ShowError(const std::exception& error);

}  // namespace vkprobe::ui
