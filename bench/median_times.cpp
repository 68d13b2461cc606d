/*
 * Runs the registered benchmarks through a reporter that prints the table and notes one time per
 * case, then lets a callback turn those times into ratios.
 */
#include "median_times.h"

#include <unistd.h>

#include <cstdio>

namespace vkprobe::bench {

MedianTimes::MedianTimes()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void MedianTimes::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // When single repetitions are reported too, the median comes after them under the same key and
    // replaces them.
    if (run.error_occurred || !(run.run_type == Run::RT_Iteration || median)) continue;
    const std::string& args = run.run_name.args;
    // Name "md5_ours" with args "200" gives the key "md5_ours/200". The time is in the case's own
    // unit, so a ratio needs both cases in the same unit.
    times_[run.run_name.function_name + (args.empty() ? "" : "/" + args)] =
        run.GetAdjustedRealTime();
  }
}

void MedianTimes::PrintRatio(const std::string& label, const std::string& numerator,
                             const std::string& denominator) const {
  if (!times_.contains(numerator) || !times_.contains(denominator)) return;
  std::printf("%s: %.2f\n", label.c_str(), times_.at(numerator) / times_.at(denominator));
}

int RunBenchmarks(int argc, char** argv, const std::vector<std::string>& extra_defaults,
                  const std::function<void(const MedianTimes&)>& print_ratios) {
  std::vector<std::string> defaults = {"--benchmark_repetitions=15",
                                       "--benchmark_enable_random_interleaving=true",
                                       "--benchmark_report_aggregates_only=true"};
  defaults.insert(defaults.end(), extra_defaults.begin(), extra_defaults.end());
  std::vector<char*> args = {argv[0]};
  // These pointers reach into the strings of `defaults`, which must not grow or go away while
  // `args` is in use.
  for (std::string& flag : defaults) args.push_back(flag.data());
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  MedianTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  benchmark::Shutdown();
  print_ratios(times);
  return 0;
}

}  // namespace vkprobe::bench
