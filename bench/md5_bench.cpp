// Our MD5 against OpenSSL's MD5() on a signature-sized input and on 1 MiB. After the table the
// program prints two ratios, ours / OpenSSL: time per 200-byte digest (below 1 is faster) and
// throughput on 1 MiB (above 1 is faster), each from the medians of the repetitions.
#define OPENSSL_SUPPRESS_DEPRECATED  // MD5() is the peer: the one-call digest, no EVP set-up
#include <benchmark/benchmark.h>
#include <openssl/md5.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "md5/md5.h"

namespace {

constexpr int64_t kSignatureSize = 200;
constexpr int64_t kLargeSize = 1 << 20;

const std::vector<uint8_t>& Input() {
  static const std::vector<uint8_t> bytes = [] {
    std::mt19937 rng(1);
    std::vector<uint8_t> b(kLargeSize);
    for (auto& byte : b) byte = static_cast<uint8_t>(rng());
    return b;
  }();
  return bytes;
}

void Ours(benchmark::State& state) {
  const auto size = static_cast<uint32_t>(state.range(0));
  const uint8_t* data = Input().data();
  for (auto _ : state) {
    vkprobe::md5::TMd5Digest digest = vkprobe::md5::Md5OfBuffer(data, size);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OpenSsl(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  const uint8_t* data = Input().data();
  for (auto _ : state) {
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(data, size, digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Side by side per size, so that both of a pair run under the same clock conditions.
BENCHMARK(Ours)->Name("md5_ours")->Arg(kSignatureSize);
BENCHMARK(OpenSsl)->Name("md5_openssl")->Arg(kSignatureSize);
BENCHMARK(Ours)->Name("md5_ours")->Arg(kLargeSize);
BENCHMARK(OpenSsl)->Name("md5_openssl")->Arg(kLargeSize);

// Shows the usual table and keeps each case's time per iteration: the median of its
// repetitions, which the library reports after them, or the one run when there are none.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || !(run.run_type == Run::RT_Iteration || median)) continue;
      times_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
  }

  void PrintRatios() const {
    const std::string small = "/" + std::to_string(kSignatureSize);
    const std::string large = "/" + std::to_string(kLargeSize);
    PrintRatio("md5 200 B time ratio (ours/OpenSSL)", "md5_ours" + small, "md5_openssl" + small);
    // Throughput is bytes over time, so its ratio is the time ratio turned over.
    PrintRatio("md5 1 MiB throughput ratio (ours/OpenSSL)", "md5_openssl" + large,
               "md5_ours" + large);
  }

 private:
  void PrintRatio(const char* label, const std::string& numerator,
                  const std::string& denominator) const {
    if (!times_.contains(numerator) || !times_.contains(denominator)) return;
    std::printf("%s: %.2f\n", label, times_.at(numerator) / times_.at(denominator));
  }

  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Machines shared with other work drift by several percent within a run: repeat each case
  // and interleave the repetitions at random so drift hits both sides alike. Flags given on the
  // command line come later and win.
  std::vector<char*> args = {argv[0]};
  std::string defaults[] = {"--benchmark_repetitions=15", "--benchmark_min_time=0.1",
                            "--benchmark_enable_random_interleaving=true",
                            "--benchmark_report_aggregates_only=true"};
  for (auto& flag : defaults) args.push_back(flag.data());
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRatios();
  return 0;
}
