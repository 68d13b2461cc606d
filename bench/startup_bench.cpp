// Start-up cost of the program against a bare Qt Widgets window of the same size: the time
// from process start to the window's first paint, and the peak resident memory at that point
// (before any login), each the median of several runs, printed as ratios.
//
// One source, three programs (the role is a compile definition): the driver, which starts
// the other two and measures; a launcher that starts as the program does, from vkprobe_main;
// and the bare window, which links only Qt Widgets and the peak reading. A launcher writes "shown
// <peak kB>" to standard output once its window has been painted, and quits.
#include <cstdio>
#include <cstdlib>

#if defined(STARTUP_BENCH_DRIVER)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"
#else
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "peak_memory.h"
#endif

#if defined(STARTUP_BENCH_VKPROBE)
#include "main/startup.h"
#endif

namespace {

#if !defined(STARTUP_BENCH_DRIVER)

// Reports once the first paint of `window` has gone through; it goes with the window.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* window) : QObject(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, [] {
        std::printf("shown %ld\n", vkprobe::bench::PeakResidentKb());
        std::fflush(stdout);
        std::_Exit(0);
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
};

#endif

#if defined(STARTUP_BENCH_DRIVER)

constexpr int kRuns = 15;
constexpr double kGoal = 1.5;

struct Sample {
  double ms;
  long peak_kb;
};

// Starts `program`, waits for its "shown" line and returns the time it took and its peak.
Sample Run(const std::string& program) {
  const auto start = std::chrono::steady_clock::now();
  const vkprobe::bench::Child child = vkprobe::bench::StartChild({program});
  const std::string line = vkprobe::bench::ReadLine(child.out);
  const auto shown = std::chrono::steady_clock::now();
  vkprobe::bench::FinishChild(child);
  if (!line.starts_with("shown ")) {
    std::fprintf(stderr, "startup_bench: %s did not show its window\n", program.c_str());
    std::exit(2);
  }
  return {std::chrono::duration<double, std::milli>(shown - start).count(),
          std::stol(line.substr(6))};
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

#endif

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#if defined(STARTUP_BENCH_DRIVER)
  // Made-up settings that reach nothing; the program needs valid ones to start.
  char config_home[] = "/tmp/vkprobe-startup-bench-XXXXXX";
  if (mkdtemp(config_home) == nullptr) return 2;
  setenv("XDG_CONFIG_HOME", config_home, 1);
  setenv("VKPROBE_APP_SECRET", "B3nchS3cr3", 1);
  setenv("VKPROBE_SITE_ROOT", "http://127.0.0.1:9", 1);
  setenv("VKPROBE_API_ENDPOINT", "http://127.0.0.1:9/api.php", 1);
  // On a display (Xvfb, say) the windows go there; without one, offscreen.
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* platform = std::getenv("QT_QPA_PLATFORM");

  const std::string dir = vkprobe::bench::ExecutableDir();
  const std::string program = dir + "/startup_bench_vkprobe";
  const std::string bare = dir + "/startup_bench_bare";
  Run(program);  // warm the page cache and the font cache for both
  Run(bare);
  std::vector<double> program_ms, bare_ms;
  std::vector<long> program_kb, bare_kb;
  for (int i = 0; i < kRuns; ++i) {
    const Sample p = Run(program);
    const Sample b = Run(bare);
    program_ms.push_back(p.ms);
    program_kb.push_back(p.peak_kb);
    bare_ms.push_back(b.ms);
    bare_kb.push_back(b.peak_kb);
  }
  rmdir(config_home);

  const double p_ms = Median(program_ms), b_ms = Median(bare_ms);
  const double p_mb = Median(program_kb) / 1024.0, b_mb = Median(bare_kb) / 1024.0;
  std::printf("start-up to first paint (median of %d, %s): vkprobe %.1f ms, bare window %.1f ms\n",
              kRuns, platform ? platform : "xcb", p_ms, b_ms);
  std::printf("start-up time ratio vkprobe/bare: %.2fx (goal <= %.1fx)\n", p_ms / b_ms, kGoal);
  std::printf("peak memory before login (median of %d): vkprobe %.1f MiB, bare window %.1f MiB\n",
              kRuns, p_mb, b_mb);
  std::printf("peak memory ratio vkprobe/bare: %.2fx (goal <= %.1fx)\n", p_mb / b_mb, kGoal);
  return 0;
#elif defined(STARTUP_BENCH_VKPROBE)
  // The program's start-up, with the window watched for its first paint.
  return vkprobe::app::RunWindows(argc, argv, [](TForm1& form1) { new FirstPaint(&form1); });
#else
  QApplication app(argc, argv);
  QWidget window;
  window.setFixedSize(460, 412);
  FirstPaint watch(&window);
  window.show();
  return app.exec();
#endif
}
