// What both launchers of the login window benchmark share: the clock the press starts, and the
// report once the login page has shown its first content. The report is one line on standard
// output, "painted <ms since the press> <peak kB of this process> <peak kB with the engine's
// processes>", after which the launcher ends.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace vkprobe::bench {

// Runs a script in the page and hands its value on.
using RunScript =
    std::function<void(const QString& script, std::function<void(const QVariant&)> done)>;

// Milliseconds on the wall clock, which the page's own performance timeline also uses.
double WallClockMs();

// Asks the page, until it knows, when it first painted content, then reports against
// `pressed_ms` and ends the process. Called once the page has loaded.
void ReportFirstPaint(double pressed_ms, const RunScript& run_script);

// Ends the process with a message when the page has not painted within the benchmark's bound
// (an error box waiting for a click, say).
void StartWatchdog();

}  // namespace vkprobe::bench
