// The steps of start-up in order: the answers that need no window, process switches before
// the application object exists (among them no core dumps, for the secret), the settings (bad
// ones are listed in the error box, and the secret's variable is erased), then the two
// windows. RunWindows runs them from the process switches on, for main() and the benchmarks.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "main/Unit1.h"
#include "settings/settings.h"

namespace vkprobe::app {

// What the program answers before any window, with the status to end with: --help and
// --version print their text and succeed; with no display to show a window on (neither
// DISPLAY nor WAYLAND_DISPLAY, nor a platform chosen through QT_QPA_PLATFORM) one line on
// standard error says so and the run fails, where Qt would abort. Nothing when the program
// goes on to its windows.
std::optional<int> AnswerWithoutWindow(int argc, const char* const* argv);

// Qt WebEngine, loaded later with the login window, needs Chromium's sandbox off when running
// as root (it refuses to start otherwise). Shared OpenGL contexts are not asked for here:
// that would make the application object create a global OpenGL context at start-up, which
// more than doubles the time to the first window on X11. The login window creates the
// context the engine needs the first time it is shown.
// The process is made non-dumpable, for the secret it holds.
void PrepareProcess();

// Added to the refused settings' message when none is given at all, and printed on standard
// error: the way to a first try.
inline constexpr char kDemoHint[] = "To try it offline, run vkprobe-demo";

// The settings from the file and the environment (vkprobe::settings::TakeSettings), with the
// secret's variable then erased from the environment; when any is missing or malformed, the error
// box shows the one message that lists them all, and the result is empty.
std::optional<settings::Settings> StartupSettings();

// Creates Form1 and the hidden Form2 and returns Form1. When Form1 goes, Form2 goes too, both
// globals become null and UserId is emptied, as at the end of the program.
std::unique_ptr<TForm1> CreateForms(const settings::Settings& settings);

// The program after AnswerWithoutWindow: PrepareProcess, the browser engine made quiet, the
// application object, StartupSettings and CreateForms; then Form1 is shown and the event loop
// runs. `before_show` gets Form1 just before it is first shown (a benchmark watches it from
// there). Returns the status the program ends with.
int RunWindows(int argc, char** argv, const std::function<void(TForm1&)>& before_show = {});

}  // namespace vkprobe::app
