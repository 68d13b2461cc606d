// How long saving a full journal (200 answers of compact JSON filling its body budget) as
// HAR from the exchange window keeps the window from the user's events, in total and at most
// at once, how long the whole save takes, and the peak memory above the use before it. A timer
// that fires as often as the event loop lets it stands for the user: each gap between its
// firings longer than 0.2 ms is time the window was frozen.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "answer_shapes.h"
#include "exchange/exchange_window.h"
#include "http/journal.h"
#include "peak_memory.h"

namespace {

constexpr double kFrozenGoalMs = 500;
constexpr double kLongestGoalMs = 50;
constexpr double kPeakGoalMib = 100;

// The journal full of API posts, their bodies together the most it keeps.
void Fill(vkprobe::http::Journal& journal) {
  const std::string body = vkprobe::bench::AnswerOfShape(
      "json", vkprobe::http::Journal::kBodyBudget / vkprobe::http::Journal::kMaxHops);
  for (std::size_t i = 0; i < vkprobe::http::Journal::kMaxHops; ++i) {
    vkprobe::http::Hop hop = journal.Begin(journal.BeginCall(), "POST", "http://127.0.0.1/api.php");
    hop.request =
        "POST /api.php HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Cookie: remixsid=b3nchs3ss10n\r\n\r\nmethod=getProfiles&sid=b3nchs3ss10n";
    hop.head_size = hop.request.find("\r\n\r\n") + 4;
    hop.form_lines = {"method=getProfiles", "sid=b3nchs3ss10n"};
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", "application/json"}}}};
    hop.body = body;
    hop.body_size = body.size();
    journal.End(std::move(hop));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display the window paints offscreen, with the same raster engine.
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  vkprobe::http::Journal journal;
  Fill(journal);
  vkprobe::exchange::ExchangeWindow window(journal);
  window.Open();
  auto* save_har = window.findChild<QPushButton*>(QStringLiteral("save_har"));
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) app.processEvents();

  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vkprobe-har-bench-" + std::to_string(getpid()));
  // The file dialog takes the path as soon as it is up.
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      dialog->selectFile(QString::fromStdString(path.string()));
      QMetaObject::invokeMethod(dialog, &QDialog::accept);
    }
  });
  chooser.start(1);

  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before_kb = vkprobe::bench::PeakResidentKb();
  double frozen_ms = 0;
  double longest_ms = 0;
  QElapsedTimer clock;
  bool started = false;
  QElapsedTimer since_last;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    const double gap = since_last.nsecsElapsed() / 1e6;
    since_last.restart();
    if (!started) return;
    if (gap > 0.2) {
      frozen_ms += gap;
      longest_ms = std::max(longest_ms, gap);
    }
    if (save_har->isEnabled()) app.quit();
  });
  QTimer::singleShot(0, [&] {
    // Returns once the dialog has closed and the first slice is queued: what follows is the
    // save.
    save_har->click();
    chooser.stop();
    started = true;
    clock.start();
    since_last.restart();
  });
  since_last.start();
  user.start(0);
  app.exec();
  const double total_ms = clock.nsecsElapsed() / 1e6;
  const double peak_mib = (vkprobe::bench::PeakResidentKb() - before_kb) / 1024.0;
  const auto file_mib = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  std::filesystem::remove(path);
  std::printf(
      "HAR of %zu answers filling the %zu MiB body budget (%.0f MiB file): window frozen %.1f ms "
      "in total (goal <= %.0f), "
      "%.1f ms at most at once (goal <= %.0f), the save %.1f ms, peak +%.1f MiB (goal <= %.0f) "
      "%s\n",
      vkprobe::http::Journal::kMaxHops, vkprobe::http::Journal::kBodyBudget >> 20, file_mib,
      frozen_ms, kFrozenGoalMs, longest_ms, kLongestGoalMs, total_ms, peak_mib, kPeakGoalMib,
      frozen_ms <= kFrozenGoalMs && longest_ms <= kLongestGoalMs && peak_mib <= kPeakGoalMib
          ? "ok"
          : "MISSED");
  return 0;
}
