// How long the answer box freezes the window and how much memory it takes for answers of
// several shapes and sizes: the time from the SetMemoText call (the answer's last byte) until
// the box has painted the new text and the next event is handled, the time to select all and
// copy it, and the process's peak resident memory, the answer itself included.
//
// Each answer is shown in a process of its own, so that its peak is its own: run without
// arguments, the program starts itself once per answer ("memo_bench SHAPE MIB [replacing]")
// and prints the table; run with a shape and a size, it measures that one answer.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "answer_shapes.h"
#include "child_process.h"
#include "peak_memory.h"
#include "ui/memo.h"
#include "ui/window_font.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;
// The client's body limit, the largest answer the box gets.
constexpr size_t kLimitMib = 64;
constexpr double kJsonGoalMs = 200;
constexpr double kWorstGoalMs = 10000;
constexpr long kWorstGoalKb = 1L << 20;

struct Shape {
  const char* name;
  const char* what;
};

const Shape kShapes[] = {
    {"json", "compact JSON without spaces"},
    {"json-spaced", "JSON with a space after each comma"},
    {"letter", "one letter"},
    {"lf", "line feeds"},
    {"crlf-lines", "8-byte lines ended by CR LF"},
    {"words", "words of 1 to 12 letters between spaces"},
    {"long-words", "words of 1000 letters between spaces"},
    {"line-separators", "U+2028 line separators"},
};

struct Case {
  const char* shape;
  size_t mib;
  // Shown over an answer that differs from it in its last byte alone: the box reads all of its
  // text to tell them apart, and holds both for a moment.
  bool replacing = false;
};

// The shapes that once froze the box, then the other shapes at the client's body limit.
const Case kCases[] = {
    {"json", 1},
    {"json-spaced", 1},
    {"letter", 2},
    {"lf", 16},
    {"letter", kLimitMib},
    {"json", kLimitMib},
    {"json-spaced", kLimitMib},
    {"lf", kLimitMib},
    {"crlf-lines", kLimitMib},
    {"words", kLimitMib},
    {"long-words", kLimitMib},
    {"line-separators", kLimitMib},
    {"letter", kLimitMib, true},
    {"lf", kLimitMib, true},
};

// One answer in this process: prints "freeze_ms copy_ms peak_kb whole", whole being 1 when the
// box holds the whole answer.
int MeasureOne(int argc, char** argv, const std::string& shape, size_t mib, bool replacing) {
  QApplication app(argc, argv);
  QWidget window;
  window.setFont(vkprobe::ui::WindowFont());
  window.setFixedSize(460, 412);
  QPlainTextEdit* memo = vkprobe::ui::NewMemo(&window);
  memo->setGeometry(208, 104, 248, 297);
  vkprobe::bench::Paints paints(memo->viewport());
  window.show();
  QElapsedTimer settle;
  settle.start();
  while (paints.count == 0 || settle.elapsed() < 300) app.processEvents();

  const std::string answer = vkprobe::bench::AnswerOfShape(shape, mib * kMiB);
  if (replacing) {
    std::string first = answer;
    first.back() = '#';
    vkprobe::ui::SetMemoText(*memo, first);
    settle.restart();
    while (settle.elapsed() < 300) app.processEvents();
  }
  const int painted = paints.count;
  QElapsedTimer clock;
  clock.start();
  vkprobe::ui::SetMemoText(*memo, answer);
  // A zero timer fires once the events queued by now (the layout and paint the new text
  // asks for) have been handled; it stands for the user's next click.
  double freeze_ms = -1;
  std::function<void()> next_event = [&] {
    if (paints.count == painted) {
      QTimer::singleShot(0, next_event);
      return;
    }
    freeze_ms = clock.nsecsElapsed() / 1e6;
    app.quit();
  };
  QTimer::singleShot(0, next_event);
  app.exec();
  // Then the user copies it all, as the black-box test reads the box.
  clock.restart();
  memo->selectAll();
  memo->copy();
  const double copy_ms = clock.nsecsElapsed() / 1e6;
  const long peak_kb = vkprobe::bench::PeakResidentKb();
  // The whole answer, as the box gives it back.
  const bool whole = vkprobe::ui::MemoText(*memo) == vkprobe::ui::WithCrLf(answer);
  std::printf("%.1f %.1f %ld %d\n", freeze_ms, copy_ms, peak_kb, whole ? 1 : 0);
  return 0;
}

struct Result {
  double freeze_ms = -1;
  double copy_ms = -1;
  long peak_kb = -1;
  int whole = 0;
};

Result RunChild(const Case& c) {
  std::vector<std::string> argv = {vkprobe::bench::ExecutablePath("memo_bench"), c.shape,
                                   std::to_string(c.mib)};
  if (c.replacing) argv.emplace_back("replacing");
  const vkprobe::bench::Child child = vkprobe::bench::StartChild(std::move(argv));
  const std::string line = vkprobe::bench::ReadLine(child.out);
  vkprobe::bench::FinishChild(child);
  Result r;
  if (std::sscanf(line.c_str(), "%lf %lf %ld %d", &r.freeze_ms, &r.copy_ms, &r.peak_kb, &r.whole) !=
      4) {
    r = {};
  }
  return r;
}

const char* What(const std::string& shape) {
  for (const Shape& s : kShapes) {
    if (shape == s.name) return s.what;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display the box paints offscreen, with the same raster engine.
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc == 3 || argc == 4) {
    if (What(argv[1]) == nullptr) {
      std::fprintf(stderr, "memo_bench: unknown shape %s\n", argv[1]);
      return 2;
    }
    return MeasureOne(argc, argv, argv[1], std::strtoul(argv[2], nullptr, 10), argc == 4);
  }
  std::printf(
      "answer box: window frozen from SetMemoText to the next event, select all and copy, peak "
      "memory\n");
  double json_ms = -1;
  double worst_ms = 0;
  long worst_kb = 0;
  bool all_whole = true;
  for (const Case& c : kCases) {
    const Result r = RunChild(c);
    const std::string what = std::string(What(c.shape)) + (c.replacing ? ", replacing" : "");
    std::printf("%4zu MiB %-50s frozen %7.1f ms  copy %7.1f ms  peak %6.1f MiB  %s\n", c.mib,
                what.c_str(), r.freeze_ms, r.copy_ms, r.peak_kb / 1024.0,
                r.whole ? "whole text" : "TEXT MISSING");
    std::fflush(stdout);
    all_whole = all_whole && r.whole;
    if (c.mib == 1 && std::string(c.shape) == "json") json_ms = r.freeze_ms;
    if (c.mib == kLimitMib) {
      worst_ms = std::max(worst_ms, r.freeze_ms);
      worst_kb = std::max(worst_kb, r.peak_kb);
    }
  }
  std::printf("1 MiB compact JSON: frozen %.1f ms (goal <= %.0f ms)\n", json_ms, kJsonGoalMs);
  std::printf(
      "worst %zu MiB answer: frozen %.1f ms (goal <= %.0f ms), peak %.1f MiB (goal <= %ld MiB)\n",
      kLimitMib, worst_ms, kWorstGoalMs, worst_kb / 1024.0, kWorstGoalKb / 1024);
  return all_whole ? 0 : 1;
}
