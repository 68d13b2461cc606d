#include "login_bench_launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace vkprobe::bench {
namespace {

constexpr int kPollMs = 10;
constexpr int kWatchdogMs = 60'000;

// The time of the first frame that showed any of the page's content, on the wall clock.
constexpr char kFirstPaintScript[] =
    "(() => { const paint = performance.getEntriesByName('first-contentful-paint')[0];"
    " return paint ? performance.timeOrigin + paint.startTime : null; })()";

QByteArray ProcField(const QString& pid, const char* file, const QByteArray& key) {
  QFile status(QStringLiteral("/proc/%1/%2").arg(pid, QString::fromLatin1(file)));
  if (!status.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').front();
  }
  return {};
}

// The peak resident size of this process, and that summed with its descendants' (the engine's
// zygote and renderer), which share some pages, so the sum is an upper bound.
std::pair<long, long> PeakKb() {
  const QString self = QString::number(QCoreApplication::applicationPid());
  const long own = ProcField(self, "status", "VmHWM:").toLong();
  std::set<QString> family = {self};
  bool grew = true;
  const QStringList pids = QDir(QStringLiteral("/proc")).entryList({"[0-9]*"}, QDir::Dirs);
  while (grew) {
    grew = false;
    for (const QString& pid : pids) {
      if (family.contains(pid)) continue;
      if (family.contains(QString::fromLatin1(ProcField(pid, "status", "PPid:")))) {
        family.insert(pid);
        grew = true;
      }
    }
  }
  long all = 0;
  for (const QString& pid : family) all += ProcField(pid, "status", "VmHWM:").toLong();
  return {own, all};
}

}  // namespace

double WallClockMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

void ReportFirstPaint(double pressed_ms, const RunScript& run_script) {
  run_script(QString::fromLatin1(kFirstPaintScript), [pressed_ms, run_script](const QVariant& at) {
    if (at.isNull()) {
      QTimer::singleShot(kPollMs,
                         [pressed_ms, run_script] { ReportFirstPaint(pressed_ms, run_script); });
      return;
    }
    const auto [own_kb, all_kb] = PeakKb();
    std::printf("painted %.1f %ld %ld\n", at.toDouble() - pressed_ms, own_kb, all_kb);
    std::fflush(stdout);
    std::_Exit(0);
  });
}

void StartWatchdog() {
  QTimer::singleShot(kWatchdogMs, [] {
    std::fputs("the login page did not paint\n", stderr);
    std::_Exit(3);
  });
}

}  // namespace vkprobe::bench
