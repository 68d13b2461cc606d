// How long the exchange list's free-text filter takes over a full journal whose every answer
// is of the most the journal keeps (200 of 1 MiB), for a text found nowhere, which reads every
// byte of every body: the time from a key press in the filter's field to the list filtered.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "answer_shapes.h"
#include "exchange/exchange_window.h"
#include "http/journal.h"

namespace {

constexpr double kGoalMs = 100;  // a key press answered within a tenth of a second
constexpr int kRounds = 9;

}  // namespace

int main(int argc, char** argv) {
  // Without a display the window paints offscreen, with the same raster engine.
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  vkprobe::http::Journal journal;
  const std::string body = vkprobe::bench::AnswerOfShape("json", std::size_t{1} << 20);
  for (std::size_t i = 0; i < vkprobe::http::Journal::kMaxHops; ++i) {
    vkprobe::http::Hop hop = journal.Begin(journal.BeginCall(), "GET", "http://127.0.0.1/");
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", "application/json"}}}};
    hop.body = body;
    hop.body_size = body.size();
    journal.End(std::move(hop));
  }
  vkprobe::exchange::ExchangeWindow window(journal);
  window.Open();
  auto& field = *window.findChild<QLineEdit*>(QStringLiteral("filter_text"));
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer clock;
    clock.start();
    field.setText(QStringLiteral("found nowhere %1").arg(round));
    times.push_back(clock.nsecsElapsed() / 1e6);
    field.clear();
    app.processEvents();
  }
  std::sort(times.begin(), times.end());
  const double median = times[kRounds / 2];
  std::printf(
      "free-text filter over %zu answers of 1 MiB, text found nowhere: median %.1f ms, most "
      "%.1f ms of %d (goal <= %.0f) %s\n",
      vkprobe::http::Journal::kMaxHops, median, times.back(), kRounds, kGoalMs,
      times.back() <= kGoalMs ? "ok" : "MISSED");
  return 0;
}
