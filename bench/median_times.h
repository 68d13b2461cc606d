// What every benchmark program here shares: its benchmarks run with defaults that suit a
// shared machine (15 repetitions, interleaved at random so drift hits both sides alike, only
// the aggregates shown), the medians kept, and a ratio of two medians printed on its own line.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vkprobe::bench {

// Shows the usual table and keeps each case's time per iteration: the median of its
// repetitions, or the one run when there are none. Cases are named "name" or "name/args".
class MedianTimes : public benchmark::ConsoleReporter {
 public:
  MedianTimes();
  void ReportRuns(const std::vector<Run>& runs) override;

  // "label: numerator/denominator" with two decimals; nothing when a case did not run.
  void PrintRatio(const std::string& label, const std::string& numerator,
                  const std::string& denominator) const;

 private:
  std::map<std::string, double> times_;
};

// Runs the registered benchmarks with the shared defaults plus `extra_defaults`; flags on the
// command line come later and win. Then `print_ratios` gets the medians. Returns main()'s status.
int RunBenchmarks(int argc, char** argv, const std::vector<std::string>& extra_defaults,
                  const std::function<void(const MedianTimes&)>& print_ratios);

}  // namespace vkprobe::bench
