// HAR logs read back: any input is a log or a message, never a crash; and a log read once
// writes out to a text that reads back to the same text, as the program's own logs do.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "error.h"
#include "http/har.h"
#include "http/har_read.h"

namespace {

std::string Written(const std::string& text) {
  vkprobe::http::Journal journal;
  journal.Import(vkprobe::http::HarHops(text, "fuzz.har"), "fuzz.har");
  std::vector<const vkprobe::http::Hop*> hops;
  for (const vkprobe::http::Hop& hop : journal.Hops()) hops.push_back(&hop);
  return vkprobe::http::HarText(hops, std::nullopt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string once;
  try {
    once = Written(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const vkprobe::Error&) {
    return 0;  // no log: a message for the user
  }
  if (Written(once) != once) std::abort();
  return 0;
}
