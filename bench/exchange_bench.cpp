// How long the whole program freezes when an answer arrives with the exchange window open on
// "Тело ответа", how long selecting that hop again takes, how long the next small answer
// takes, and the memory it costs, for the worst answer shapes. The main window sends through its
// own send button to a loopback server in this process; the freeze runs from the server's last byte
// until the answer box and the body view have both painted and the next event is handled. The peak
// is the process's peak resident memory during the call and the selection, above what it used just
// before the call.
//
// Each answer is also measured with the window closed, which leaves the answer box's share.
// Each measure runs in a process of its own, so that its peak is its own: run without
// arguments, the program starts itself once per measure ("exchange_bench SHAPE MIB [closed]")
// and prints the table; run with a shape and a size, it measures that one answer.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "answer_shapes.h"
#include "child_process.h"
#include "exchange/byte_view.h"
#include "exchange/hop_text.h"
#include "loopback_server.h"
#include "main/Unit1.h"
#include "main/startup.h"
#include "peak_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr double kJsonGoalMs = 100;
constexpr double kGoalMs = 1000;
constexpr double kSelectGoalMs = 100;
constexpr double kSmallGoalMs = 50;
// The peak above the use before the call, as a multiple of the body; for bodies of 64 MiB,
// since at 1 MiB the windows' own few MiB outweigh the body.
constexpr double kPeakGoalTimes = 3;
constexpr std::size_t kPeakGoalFromMib = 64;
constexpr char kSmallAnswer[] = "{\"response\":1}";
constexpr int kRuns = 3;

struct Case {
  const char* shape;
  std::size_t mib;
  const char* what;
};

const Case kCases[] = {
    {"json", 1, "compact JSON"},
    {"ff", 1, "0xFF bytes"},
    {"lf", 1, "line feeds"},
    {"json-string", 1, "one JSON string"},
    {"nested", 1, "1048 blocks of 499 nested arrays"},
    {"zeros", 1, "JSON array of zeros: most lines"},
    {"controls", 1, "control bytes: longest escapes"},
    {"ff", 64, "0xFF bytes"},
    {"lf", 64, "line feeds"},
    {"json", 64, "compact JSON"},
    {"json-string", 64, "one JSON string"},
};

// Answers each connection's request with the next answer, then closes it; notes when the last
// byte of each went out.
class Server {
 public:
  explicit Server(std::vector<std::string> answers) : answers_(std::move(answers)) {
    listen_fd_ = vkprobe::bench::ListenOnLoopback(4, port_);
    thread_ = std::thread([this] { Run(); });
  }
  ~Server() { thread_.join(); }
  std::string Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  Clock::time_point LastByteSent() const { return Clock::time_point(Clock::duration(sent_)); }

 private:
  void Run() {
    for (const std::string& content : answers_) {
      const int fd = accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) return;
      std::string pending;
      const std::size_t head_end = vkprobe::bench::ReceiveHead(fd, pending);
      if (head_end != std::string::npos) {
        const std::size_t length_at = pending.find("Content-Length: ");
        const std::size_t body =
            length_at < head_end ? std::stoul(pending.substr(length_at + 16)) : 0;
        vkprobe::bench::ReceiveAtLeast(fd, pending, head_end + 4 + body);
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(content.size()) +
            "\r\nConnection: close\r\n\r\n";
        send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        send(fd, content.data(), content.size(), MSG_NOSIGNAL);
        sent_ = Clock::now().time_since_epoch().count();
      }
      close(fd);
    }
    close(listen_fd_);
  }

  std::vector<std::string> answers_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<Clock::rep> sent_{0};
};

long ResidentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == field) {
      long kb = -1;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

// Runs an event loop until `done` holds at a zero timer, which fires once the events queued
// before it (layouts and paints) have been handled: the user's next click. (The application's
// quit() would close the windows.)
void RunUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  std::function<void()> check = [&] {
    if (done()) {
      loop.quit();
    } else {
      QTimer::singleShot(0, check);
    }
  };
  QTimer::singleShot(0, check);
  loop.exec();
}

void Settle(QApplication& app, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) app.processEvents();
}

// Prints "freeze_ms select_ms before_kb peak_kb small_ms". With the window closed, which it is
// until the user opens it, the freeze is the answer box's alone and there is no selecting.
int MeasureOne(int argc, char** argv, const std::string& shape, std::size_t mib, bool open) {
  QApplication app(argc, argv);
  Server server({kSmallAnswer, vkprobe::bench::AnswerOfShape(shape, mib * kMiB), kSmallAnswer});
  const vkprobe::settings::Settings settings{"270415", "B3nchS3cr3t", server.Url(""),
                                             server.Url("/api.php")};
  std::unique_ptr<TForm1> form = vkprobe::app::CreateForms(settings);
  form->show();
  form->ListBox1->Add("method=getProfiles");
  vkprobe::exchange::ExchangeWindow& window = form->Exchange();
  auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabs"));
  tabs->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("body_page")));
  if (open) window.Open();
  vkprobe::bench::Paints memo_paints(form->Memo1->viewport());
  vkprobe::bench::Paints body_paints(
      window.findChild<vkprobe::exchange::ByteView*>(QStringLiteral("body_text"))->viewport());
  // The dialog of sorted lines closes as soon as it is up.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialog->reject();
    }
  });
  closer.start(1);

  // A first small call, so that there is another hop to come back from.
  form->Button2Click();
  Settle(app, 300);

  // A call through the send button: the time from the answer's last byte until both views
  // have painted and the next event is handled.
  const auto call = [&] {
    const int memo_painted = memo_paints.count;
    const int body_painted = body_paints.count;
    double freeze_ms = -1;
    bool answered = false;
    QTimer::singleShot(0, [&] {
      form->Button2Click();
      answered = true;
    });
    RunUntil([&] {
      if (!answered || memo_paints.count == memo_painted ||
          (open && body_paints.count == body_painted)) {
        return false;
      }
      freeze_ms =
          std::chrono::duration<double, std::milli>(Clock::now() - server.LastByteSent()).count();
      return true;
    });
    Settle(app, 300);
    return freeze_ms;
  };
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before_kb = ResidentKb("VmRSS:");
  const double freeze_ms = call();
  if (!open) {
    const long peak_kb = vkprobe::bench::PeakResidentKb();
    // The server's last answer, which it waits for.
    const double small_ms = call();
    closer.stop();
    std::printf("%.1f -1 %ld %ld %.1f\n", freeze_ms, before_kb, peak_kb, small_ms);
    return 0;
  }

  auto& list = *window.findChild<vkprobe::exchange::CallList*>(QStringLiteral("call_list"));
  list.setCurrentIndex(list.model()->index(0, 0));
  Settle(app, 300);
  const int body_painted = body_paints.count;
  QElapsedTimer clock;
  clock.start();
  list.setCurrentIndex(list.model()->index(list.model()->rowCount() - 1, 0));
  RunUntil([&] { return body_paints.count != body_painted; });
  const double select_ms = clock.nsecsElapsed() / 1e6;
  const long peak_kb = vkprobe::bench::PeakResidentKb();
  Settle(app, 300);
  const double small_ms = call();
  closer.stop();
  std::printf("%.1f %.1f %ld %ld %.1f\n", freeze_ms, select_ms, before_kb, peak_kb, small_ms);
  std::fflush(stdout);
  form.reset();
  return 0;
}

struct Result {
  double freeze_ms = -1;
  double select_ms = -1;
  long before_kb = -1;
  long peak_kb = -1;
  double small_ms = -1;
};

Result RunChild(const Case& c, bool open) {
  std::vector<std::string> argv = {vkprobe::bench::ExecutablePath("exchange_bench"), c.shape,
                                   std::to_string(c.mib)};
  if (!open) argv.emplace_back("closed");
  const vkprobe::bench::Child child = vkprobe::bench::StartChild(std::move(argv));
  const std::string line = vkprobe::bench::ReadLine(child.out);
  vkprobe::bench::FinishChild(child);
  Result r;
  if (std::sscanf(line.c_str(), "%lf %lf %ld %ld %lf", &r.freeze_ms, &r.select_ms, &r.before_kb,
                  &r.peak_kb, &r.small_ms) != 5) {
    r = {};
  }
  return r;
}

// Each measure several times over, as the machine is shared: the median times, the highest
// peak.
Result MedianOf(const Case& c, bool open) {
  std::vector<Result> runs;
  runs.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) runs.push_back(RunChild(c, open));
  const auto median = [&](double Result::*field) {
    std::vector<double> values;
    values.reserve(runs.size());
    for (const Result& r : runs) values.push_back(r.*field);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  Result result = runs.front();
  result.freeze_ms = median(&Result::freeze_ms);
  result.select_ms = median(&Result::select_ms);
  result.small_ms = median(&Result::small_ms);
  for (const Result& r : runs) {
    if (r.peak_kb - r.before_kb > result.peak_kb - result.before_kb) {
      result.peak_kb = r.peak_kb;
      result.before_kb = r.before_kb;
    }
  }
  return result;
}

// The body and request view alone, on a text of `mib` MiB of `shape` as received: the journal
// keeps only the first MiB of a body, but the view must keep up with any text. Prints the
// medians of setting the text up to its first paint, and of a page down.
void MeasureView(const std::string& shape, std::size_t mib) {
  const std::string text =
      vkprobe::exchange::TextEscapingControls(vkprobe::bench::AnswerOfShape(shape, mib * kMiB));
  std::vector<double> shown_ms;
  std::vector<double> page_ms;
  for (int i = 0; i < kRuns; ++i) {
    vkprobe::exchange::ByteView view(QStringLiteral("Тело ответа"));
    view.SetWrap(true);
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    std::string copy = text;
    QElapsedTimer clock;
    clock.start();
    view.SetText(std::move(copy));
    view.viewport()->repaint();
    shown_ms.push_back(clock.nsecsElapsed() / 1e6);
    QKeyEvent page(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    clock.restart();
    QApplication::sendEvent(&view, &page);
    view.viewport()->repaint();
    page_ms.push_back(clock.nsecsElapsed() / 1e6);
  }
  std::sort(shown_ms.begin(), shown_ms.end());
  std::sort(page_ms.begin(), page_ms.end());
  const double shown = shown_ms[kRuns / 2];
  std::printf(
      "%3zu MiB %-34s text of %6.1f MiB shown %7.1f ms (goal <= %.0f)  page down %6.1f ms  %s\n",
      mib, shape.c_str(), static_cast<double>(text.size()) / kMiB, shown, kSelectGoalMs,
      page_ms[kRuns / 2], shown <= kSelectGoalMs ? "ok" : "MISSED");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display the windows paint offscreen, with the same raster engine.
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc == 3 || argc == 4) {
    return MeasureOne(argc, argv, argv[1], std::strtoul(argv[2], nullptr, 10), argc == 3);
  }
  if (argc == 2 && std::string(argv[1]) == "view") {
    QApplication app(argc, argv);
    std::printf(
        "the body view alone: a text set up to its first paint, a page down (medians of %d)\n",
        kRuns);
    for (const char* shape : {"ff", "lf", "json", "json-string"}) MeasureView(shape, 64);
    return 0;
  }
  std::printf(
      "exchange window on the body tab: program frozen from the answer's last byte to the next "
      "event, selecting the hop again, the next small answer (medians of %d runs), peak memory "
      "above the use before the call (the highest)\n",
      kRuns);
  // A missed goal is a figure to read; only a measure that did not run fails, so that
  // scripts/bench goes on to the next program.
  bool all_ran = true;
  for (const Case& c : kCases) {
    const Result r = MedianOf(c, true);
    const Result box = MedianOf(c, false);
    const double goal_ms = c.mib == 1 && std::string(c.shape) == "json" ? kJsonGoalMs : kGoalMs;
    const long above_kb = r.peak_kb - r.before_kb;
    const double times = above_kb / 1024.0 / static_cast<double>(c.mib);
    const bool ok = r.freeze_ms >= 0 && r.freeze_ms <= goal_ms && r.select_ms <= kSelectGoalMs &&
                    r.small_ms >= 0 && r.small_ms <= kSmallGoalMs && r.peak_kb >= 0 &&
                    (c.mib < kPeakGoalFromMib || times <= kPeakGoalTimes);
    all_ran =
        all_ran && r.freeze_ms >= 0 && r.select_ms >= 0 && r.small_ms >= 0 && box.freeze_ms >= 0;
    std::printf(
        "%3zu MiB %-34s frozen %7.1f ms (goal <= %.0f; window closed %7.1f)  select %6.1f ms "
        "(goal <= %.0f)  next small %6.1f ms (goal <= %.0f)  peak +%6.1f MiB = %.1f x the body "
        "(goal <= %.0f x; window closed +%6.1f)  %s\n",
        c.mib, c.what, r.freeze_ms, goal_ms, box.freeze_ms, r.select_ms, kSelectGoalMs, r.small_ms,
        kSmallGoalMs, above_kb / 1024.0, times, kPeakGoalTimes,
        (box.peak_kb - box.before_kb) / 1024.0, ok ? "ok" : "MISSED");
    std::fflush(stdout);
  }
  // The view in a process of its own, so that its memory weighs on no other measure.
  std::fflush(stdout);
  const vkprobe::bench::Child view =
      vkprobe::bench::StartChild({vkprobe::bench::ExecutablePath("exchange_bench"), "view"});
  for (std::string line = vkprobe::bench::ReadLine(view.out); !line.empty();
       line = vkprobe::bench::ReadLine(view.out)) {
    std::printf("%s\n", line.c_str());
  }
  vkprobe::bench::FinishChild(view);
  return all_ran ? 0 : 1;
}
