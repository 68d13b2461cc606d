// The search across every call over a full journal: 200 hops, each with an answer of 1 MiB in
// one of the worst shapes for its view (compact JSON, which the view re-indents, and plain
// words, which it shows as they are), for a text that is nowhere and one that is everywhere.
// After the table the program prints one line per case: the time of one search in ms, which the
// find bar spends on each change of its text.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdio>
#include <deque>
#include <string>

#include "answer_shapes.h"
#include "exchange/journal_search.h"
#include "http/journal.h"
#include "median_times.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::deque<vkprobe::http::Hop> FullJournal(const std::string& shape) {
  std::deque<vkprobe::http::Hop> hops;
  const std::string body = vkprobe::bench::AnswerOfShape(shape, kMiB);
  for (std::size_t i = 0; i < vkprobe::http::Journal::kMaxHops; ++i) {
    vkprobe::http::Hop hop;
    hop.serial = i + 1;
    hop.url = "http://127.0.0.1:8080/api.php";
    hop.request = "POST /api.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nmethod=getProfiles&uids=1";
    hop.form_lines = {"method=getProfiles", "uids=1"};
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", "application/json"}}}};
    hop.body = body;
    hop.body_size = body.size();
    hops.push_back(std::move(hop));
  }
  return hops;
}

void Search(benchmark::State& state, const std::string& shape, const QString& needle) {
  const std::deque<vkprobe::http::Hop> hops = FullJournal(shape);
  for (auto _ : state) benchmark::DoNotOptimize(vkprobe::exchange::SearchJournal(hops, needle));
}

BENCHMARK_CAPTURE(Search, json_nowhere, std::string("json"), QStringLiteral("нигде"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, json_everywhere, std::string("json"), QStringLiteral("getprofiles"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, words_nowhere, std::string("words"), QStringLiteral("нигде"))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return vkprobe::bench::RunBenchmarks(argc, argv,
                                       {"--benchmark_repetitions=3", "--benchmark_min_time=0.01"},
                                       [](const vkprobe::bench::MedianTimes&) {});
}
