// How long the answer box freezes the window and how much memory it takes for answers of
// several shapes and sizes: the time from the answer's body (its last byte) through its
// conversion to 8-bit text and SetMemoText until the box has painted the new text and the next
// event is handled, the time to select all and copy it, and the peak resident memory above the
// use before the body came. Then the same time split into its stages, for the worst shapes.
//
// Each answer is shown in a process of its own, so that its peak is its own: run without
// arguments, the program starts itself once per answer ("memo_bench SHAPE MIB [MODE]") and
// prints the tables; run with a shape and a size, it measures that one answer.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer_shapes.h"
#include "child_process.h"
#include "peak_memory.h"
#include "text/text.h"
#include "ui/memo.h"
#include "ui/window_font.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;
// The client's body limit, the largest answer the box gets.
constexpr size_t kLimitMib = 64;
constexpr double kJsonGoalMs = 100;
constexpr double kWorstGoalMs = 1000;
constexpr double kSmallGoalMs = 50;
// The peak above the use before the body, as a multiple of the body.
constexpr double kPeakGoalTimes = 3;

struct Shape {
  const char* name;
  const char* what;
};

const Shape kShapes[] = {
    {"json", "compact JSON without spaces"},
    {"json-spaced", "JSON with a space after each comma"},
    {"json-string", "one JSON string"},
    {"ff", "0xFF bytes"},
    {"letter", "one letter"},
    {"lf", "line feeds"},
    {"crlf-lines", "8-byte lines ended by CR LF"},
    {"words", "words of 1 to 12 letters between spaces"},
    {"long-words", "words of 1000 letters between spaces"},
    {"line-separators", "U+2028 line separators"},
};

enum class Mode {
  kFresh,
  // Shown over an answer that differs from it in its last byte alone: the box reads all of its
  // text to tell them apart, and holds both for a moment.
  kReplacing,
  // A small answer measured after this one: what the user waits for on the next call.
  kSmallAfter,
  // The same answer's time split into its stages.
  kStages,
};

const char* const kModeNames[] = {"fresh", "replacing", "small-after", "stages"};

struct Case {
  const char* shape;
  size_t mib;
  Mode mode = Mode::kFresh;
};

// The worst shapes at 1 MiB and at the client's body limit, the other shapes at the limit,
// then a near-copy of an answer, and the small answer after a big one.
const Case kCases[] = {
    {"json", 1},
    {"ff", 1},
    {"lf", 1},
    {"json-string", 1},
    {"json-spaced", 1},
    {"letter", 2},
    {"lf", 16},
    {"ff", kLimitMib},
    {"lf", kLimitMib},
    {"json", kLimitMib},
    {"json-string", kLimitMib},
    {"json-spaced", kLimitMib},
    {"letter", kLimitMib},
    {"crlf-lines", kLimitMib},
    {"words", kLimitMib},
    {"long-words", kLimitMib},
    {"line-separators", kLimitMib},
    {"letter", kLimitMib, Mode::kReplacing},
    {"lf", kLimitMib, Mode::kReplacing},
    {"ff", kLimitMib, Mode::kSmallAfter},
    {"lf", kLimitMib, Mode::kSmallAfter},
    {"json", kLimitMib, Mode::kSmallAfter},
};

const char* const kStageShapes[] = {"ff", "lf", "json", "json-string"};

double MsSince(const QElapsedTimer& clock) { return clock.nsecsElapsed() / 1e6; }

// Runs the event loop until the box has painted more than `painted` times and a zero timer,
// standing for the user's next click, fires after the events queued by then.
void UntilPainted(QApplication& app, const vkprobe::bench::Paints& paints, int painted) {
  std::function<void()> next_event = [&] {
    if (paints.count == painted) {
      QTimer::singleShot(0, next_event);
      return;
    }
    app.quit();
  };
  QTimer::singleShot(0, next_event);
  app.exec();
}

// One answer in this process: prints "freeze_ms copy_ms peak_above_kb whole", whole being 1
// when the box holds the whole answer; in the stages mode "utf8_ms utf16_ms show_ms paint_ms".
int MeasureOne(int argc, char** argv, const std::string& shape, size_t mib, Mode mode) {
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

  // As the main window has it: the body goes once it is converted, the text once it is shown.
  const auto show = [&](std::string body) {
    std::string answer = vkprobe::text::Utf8ToAnsi(body);
    std::string().swap(body);
    vkprobe::ui::SetMemoText(*memo, answer);
  };
  std::string body = vkprobe::bench::AnswerOfShape(shape, mib * kMiB);
  if (mode == Mode::kReplacing) {
    std::string first = body;
    first.back() = '#';
    show(first);
    settle.restart();
    while (settle.elapsed() < 300) app.processEvents();
  }
  if (mode == Mode::kSmallAfter) {
    show(body);
    settle.restart();
    while (settle.elapsed() < 300) app.processEvents();
    body = "{\"response\":[{\"uid\":1,\"first_name\":\"Павел\"}]}";
  }
  if (mode == Mode::kStages) {
    QElapsedTimer clock;
    clock.start();
    const std::string answer = vkprobe::text::Utf8ToAnsi(body);
    const double utf8_ms = MsSince(clock);
    // The conversion the box makes, alone, in the pieces it makes it in.
    clock.restart();
    std::u16string piece(size_t{1} << 16, u'\0');
    for (size_t at = 0; at < answer.size();) {
      const size_t end =
          vkprobe::text::CharBoundary(answer, std::min(answer.size(), at + piece.size()));
      vkprobe::text::AnsiToUtf16(std::string_view(answer).substr(at, end - at), piece.data());
      at = end;
    }
    const double utf16_ms = MsSince(clock);
    const int painted = paints.count;
    clock.restart();
    vkprobe::ui::SetMemoText(*memo, answer);
    const double show_ms = MsSince(clock);
    clock.restart();
    UntilPainted(app, paints, painted);
    std::printf("%.1f %.1f %.1f %.1f\n", utf8_ms, utf16_ms, show_ms, MsSince(clock));
    return 0;
  }
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before_kb = vkprobe::bench::PeakResidentKb();
  // The body as the client hands it over: a fresh copy.
  std::string received = body;
  const int painted = paints.count;
  QElapsedTimer clock;
  clock.start();
  show(std::move(received));
  UntilPainted(app, paints, painted);
  const double freeze_ms = MsSince(clock);
  const long peak_kb = vkprobe::bench::PeakResidentKb();
  // Then the user copies it all, as the black-box test reads the box.
  clock.restart();
  memo->selectAll();
  memo->copy();
  const double copy_ms = MsSince(clock);
  // The whole answer, as the box gives it back.
  const bool whole =
      vkprobe::ui::MemoText(*memo) == vkprobe::ui::WithCrLf(vkprobe::text::Utf8ToAnsi(body));
  std::printf("%.1f %.1f %ld %d\n", freeze_ms, copy_ms, peak_kb - before_kb, whole ? 1 : 0);
  return 0;
}

std::vector<double> RunChild(const char* shape, size_t mib, Mode mode) {
  std::vector<std::string> argv = {vkprobe::bench::ExecutablePath("memo_bench"), shape,
                                   std::to_string(mib), kModeNames[static_cast<int>(mode)]};
  const vkprobe::bench::Child child = vkprobe::bench::StartChild(std::move(argv));
  const std::string line = vkprobe::bench::ReadLine(child.out);
  vkprobe::bench::FinishChild(child);
  std::vector<double> values(4, -1);
  if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &values[0], &values[1], &values[2],
                  &values[3]) != 4) {
    values.assign(4, -1);
  }
  return values;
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
  if (argc == 4) {
    std::optional<Mode> mode;
    for (int m = 0; m < 4; ++m) {
      if (std::strcmp(argv[3], kModeNames[m]) == 0) mode = static_cast<Mode>(m);
    }
    if (What(argv[1]) == nullptr || !mode) {
      std::fprintf(stderr, "memo_bench: unknown shape %s or mode %s\n", argv[1], argv[3]);
      return 2;
    }
    return MeasureOne(argc, argv, argv[1], std::strtoul(argv[2], nullptr, 10), *mode);
  }
  std::printf(
      "answer box: window frozen from the body to the next event (its conversion to 8-bit text "
      "included), select all and copy, peak memory above the use before the body\n");
  double json_ms = -1;
  double worst_ms = 0;
  double worst_small_ms = 0;
  double worst_times = 0;
  bool all_whole = true;
  for (const Case& c : kCases) {
    const std::vector<double> r = RunChild(c.shape, c.mib, c.mode);
    const double freeze_ms = r[0];
    const double times = r[2] / 1024.0 / static_cast<double>(c.mib);
    const bool whole = r[3] == 1;
    std::string what = What(c.shape);
    if (c.mode == Mode::kReplacing) what += ", replacing";
    if (c.mode == Mode::kSmallAfter) what.insert(0, "a small answer after ");
    std::printf("%4zu MiB %-52s frozen %7.1f ms  copy %7.1f ms  peak +%6.1f MiB (%.1f x)  %s\n",
                c.mib, what.c_str(), freeze_ms, r[1], r[2] / 1024.0, times,
                whole ? "whole text" : "TEXT MISSING");
    std::fflush(stdout);
    all_whole = all_whole && whole;
    if (c.mib == 1 && std::string(c.shape) == "json") json_ms = freeze_ms;
    if (c.mode == Mode::kSmallAfter) {
      worst_small_ms = std::max(worst_small_ms, freeze_ms);
    } else if (c.mib == kLimitMib) {
      worst_ms = std::max(worst_ms, freeze_ms);
      if (c.mode == Mode::kFresh) worst_times = std::max(worst_times, times);
    }
  }
  const auto verdict = [](bool ok) { return ok ? "ok" : "MISSED"; };
  std::printf("1 MiB compact JSON: frozen %.1f ms (goal <= %.0f ms) %s\n", json_ms, kJsonGoalMs,
              verdict(json_ms >= 0 && json_ms <= kJsonGoalMs));
  std::printf("worst %zu MiB answer: frozen %.1f ms (goal <= %.0f ms) %s\n", kLimitMib, worst_ms,
              kWorstGoalMs, verdict(worst_ms <= kWorstGoalMs));
  std::printf("the next small answer after a %zu MiB one: frozen %.1f ms (goal <= %.0f ms) %s\n",
              kLimitMib, worst_small_ms, kSmallGoalMs, verdict(worst_small_ms <= kSmallGoalMs));
  std::printf(
      "worst %zu MiB answer: peak %.1f x the body above the use before it (goal <= %.0f x) %s\n",
      kLimitMib, worst_times, kPeakGoalTimes, verdict(worst_times <= kPeakGoalTimes));

  std::printf(
      "\nstages at %zu MiB, ms: Utf8ToAnsi | the box's conversion to UTF-16 alone | SetMemoText "
      "(conversion, blocks, document) | until painted\n",
      kLimitMib);
  for (const char* shape : kStageShapes) {
    const std::vector<double> r = RunChild(shape, kLimitMib, Mode::kStages);
    std::printf("%-40s %8.1f %8.1f %8.1f %8.1f\n", What(shape), r[0], r[1], r[2], r[3]);
    std::fflush(stdout);
  }
  return all_whole ? 0 : 1;
}
