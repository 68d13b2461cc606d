// The login window: the time from the press of "Логин вконтакте" to the login page's first
// paint, and the peak memory once it has painted, for the program (login_bench_vkprobe)
// against one bare QWebEngineView on the same page (login_bench_minimal, timed from its
// main()), both served by a vkprobe-sandbox that this program starts. Every repetition starts
// a fresh launcher; the two are interleaved at random. After the table it prints the ratios
// program / minimal of the medians. On an X server (scripts/bench gives it Xvfb when there is
// no display).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "median_times.h"

namespace {

constexpr double kGoal = 1.2;
constexpr char kAppId[] = "270415";
// Made up for the run; nobody logs in.
constexpr char kSecret[] = "B3nchS3cr3";
constexpr char kPassword[] = "bench-password";

struct Peaks {
  std::vector<long> own_kb;
  std::vector<long> all_kb;
};
Peaks vkprobe_peaks, minimal_peaks;
std::string login_url;
std::string launch_errors;  // the last launcher's error output
bool failed = false;

// How the sandbox is handed its secret and its password: arguments and environment.
struct Handover {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
};
Handover SandboxSecrets() {
  return {{},
          {std::string("VKPROBE_SANDBOX_SECRET=") + kSecret,
           std::string("VKPROBE_SANDBOX_PASSWORD=") + kPassword}};
}

// The sandbox on a free port; its log is dropped. Returns its pid and sets login_url.
pid_t StartSandbox() {
  std::vector<std::string> argv = {
      LOGIN_BENCH_SANDBOX, "--port", "0", "--app-id", kAppId, "--user", "bench", "--user-id", "1"};
  Handover secrets = SandboxSecrets();
  argv.insert(argv.end(), secrets.arguments.begin(), secrets.arguments.end());
  const vkprobe::bench::Child sandbox =
      vkprobe::bench::StartChild(argv, "/dev/null", std::move(secrets.environment));
  const std::string line = vkprobe::bench::ReadLine(sandbox.out);
  close(sandbox.out);
  const std::string prefix = "listening on ";
  if (!line.starts_with(prefix)) {
    std::fprintf(stderr, "login_bench: the sandbox did not start\n");
    std::exit(2);
  }
  const std::string site_root = "http://" + line.substr(prefix.size());
  setenv("VKPROBE_SITE_ROOT", site_root.c_str(), 1);
  setenv("VKPROBE_API_ENDPOINT", (site_root + "/api.php").c_str(), 1);
  login_url = site_root + "/login.php?app=" + kAppId + "&layout=popup&type=browser";
  return sandbox.pid;
}

// One launch: its time from the press to the first paint, in ms, and its peaks. When it
// reports none, its error output goes to ours and the result is false.
bool Launch(const std::vector<std::string>& argv, double& ms, long& own_kb, long& all_kb) {
  const vkprobe::bench::Child launcher = vkprobe::bench::StartChild(argv, launch_errors);
  std::istringstream report(vkprobe::bench::ReadLine(launcher.out));
  vkprobe::bench::FinishChild(launcher);
  std::string word;
  if (report >> word >> ms >> own_kb >> all_kb && word == "painted") return true;
  std::fprintf(stderr, "login_bench: %s did not report a first paint; its errors:\n",
               argv[0].c_str());
  if (FILE* log = std::fopen(launch_errors.c_str(), "r")) {
    for (int c; (c = std::fgetc(log)) != EOF;) std::fputc(c, stderr);
    std::fclose(log);
  }
  failed = true;
  return false;
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv, Peaks& peaks) {
  for (auto _ : state) {
    double ms = 0;
    long own_kb = 0, all_kb = 0;
    if (!Launch(argv, ms, own_kb, all_kb)) {
      state.SkipWithError("the login page did not paint");
      return;
    }
    state.SetIterationTime(ms / 1000);
    state.counters["peak_MiB"] = static_cast<double>(own_kb) / 1024;
    state.counters["with_engine_MiB"] = static_cast<double>(all_kb) / 1024;
    peaks.own_kb.push_back(own_kb);
    peaks.all_kb.push_back(all_kb);
  }
}

std::vector<std::string> VkprobeLauncher() {
  return {vkprobe::bench::ExecutableDir() + "/login_bench_vkprobe"};
}
std::vector<std::string> MinimalLauncher() {
  return {vkprobe::bench::ExecutableDir() + "/login_bench_minimal", login_url};
}

void Vkprobe(benchmark::State& state) { Measure(state, VkprobeLauncher(), vkprobe_peaks); }
void Minimal(benchmark::State& state) { Measure(state, MinimalLauncher(), minimal_peaks); }

BENCHMARK(Vkprobe)
    ->Name("login_vkprobe")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Minimal)
    ->Name("login_minimal")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double MedianMiB(std::vector<long> kb) {
  if (kb.empty()) return 0;
  std::sort(kb.begin(), kb.end());
  return static_cast<double>(kb[kb.size() / 2]) / 1024;
}

void PrintMemoryRatio(const char* label, const std::vector<long>& vkprobe,
                      const std::vector<long>& minimal) {
  const double p = MedianMiB(vkprobe), m = MedianMiB(minimal);
  if (p == 0 || m == 0) return;
  std::printf("%s ratio: %.2f (vkprobe %.1f MiB, one QWebEngineView %.1f MiB)\n", label, p / m, p,
              m);
}

}  // namespace

int main(int argc, char** argv) {
  // Made-up settings; the program needs valid ones to start.
  char config_home[] = "/tmp/vkprobe-login-bench-XXXXXX";
  if (mkdtemp(config_home) == nullptr) return 2;
  setenv("XDG_CONFIG_HOME", config_home, 1);
  setenv("VKPROBE_APP_ID", kAppId, 1);
  setenv("VKPROBE_APP_SECRET", kSecret, 1);
  launch_errors = std::string(config_home) + "/launch.log";
  const pid_t sandbox = StartSandbox();

  // Warm the page cache and the font cache for both.
  double ms;
  long own_kb, all_kb;
  Launch(VkprobeLauncher(), ms, own_kb, all_kb);
  Launch(MinimalLauncher(), ms, own_kb, all_kb);

  const int status =
      vkprobe::bench::RunBenchmarks(argc, argv, {}, [](const vkprobe::bench::MedianTimes& times) {
        std::printf("login window, vkprobe / one QWebEngineView (goal <= %.1f each):\n", kGoal);
        times.PrintRatio("press to first paint time ratio", "login_vkprobe", "login_minimal");
        PrintMemoryRatio("peak memory after the first paint", vkprobe_peaks.own_kb,
                         minimal_peaks.own_kb);
        PrintMemoryRatio("peak memory with the engine's processes", vkprobe_peaks.all_kb,
                         minimal_peaks.all_kb);
      });
  kill(sandbox, SIGTERM);
  waitpid(sandbox, nullptr, 0);
  unlink(launch_errors.c_str());
  rmdir(config_home);
  return failed ? 1 : status;
}
