// Our MD5 against OpenSSL's MD5() on a signature-sized input and on 1 MiB. After the table the
// program prints two ratios, ours / OpenSSL: time per 200-byte digest (below 1 is faster) and
// throughput on 1 MiB (above 1 is faster), each from the medians of the repetitions.
#define OPENSSL_SUPPRESS_DEPRECATED  // MD5() is the peer: the one-call digest, no EVP set-up
#include <benchmark/benchmark.h>
#include <openssl/md5.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "md5/md5.h"
#include "median_times.h"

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

}  // namespace

int main(int argc, char** argv) {
  const std::string small = "/" + std::to_string(kSignatureSize);
  const std::string large = "/" + std::to_string(kLargeSize);
  return vkprobe::bench::RunBenchmarks(
      argc, argv, {"--benchmark_min_time=0.1"}, [&](const vkprobe::bench::MedianTimes& times) {
        times.PrintRatio("md5 200 B time ratio (ours/OpenSSL)", "md5_ours" + small,
                         "md5_openssl" + small);
        // Throughput is bytes over time, so its ratio is the time ratio turned over.
        times.PrintRatio("md5 1 MiB throughput ratio (ours/OpenSSL)", "md5_openssl" + large,
                         "md5_ours" + large);
      });
}
