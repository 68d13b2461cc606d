// What a user does in the real windows during an end-to-end test, driven through QTest: wait
// for a condition, run a script in the login page, see it drawn, log in there, add parameter lines
// through the input dialog, and act on or close the next modal dialog while its handler waits.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace vkprobe::e2e {

inline constexpr int kPageTimeoutMs = 30'000;

bool WaitFor(const std::function<bool()>& condition, int timeout_ms = kPageTimeoutMs);

// The script's result in the login window's page; null when it gave none in time.
QVariant RunInPage(const QString& script);

// Button1, until the login form has loaded.
void OpenLoginPage();

// The loaded login form filled with the test account and `password` and sent from inside it.
void SubmitLogin(const QString& password);

// OpenLoginPage, then SubmitLogin.
void LogIn(const QString& password);

// Whether the login window's view shows the page: its pixels are not all one colour (a view the
// engine cannot draw into stays black or blank).
bool PagePainted();

// Acts on the next modal dialog from the event loop, while the handler that opened it waits.
void OnNextModal(std::function<void(QWidget*)> act);

// Types `line` into the input dialog that Button3 opens and confirms it with Enter.
void AddParameter(const QString& line);

// Records the message dialog's text and closes it with Enter.
void CloseNextMessage(const std::shared_ptr<std::string>& text);

}  // namespace vkprobe::e2e
