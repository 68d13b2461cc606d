// Set-Cookie values as the header blocks of answers send them. The first line is the
// answering host, every further line one Set-Cookie value; an empty line ends a block, after
// which the store selects for the host and a subdomain, and "@host" moves on to answers from
// another host. At the end the store selects for every host seen, a year later too.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "http/cookie_store.h"

namespace {

void SelectFor(vkprobe::http::CookieStore& store, const std::string& host,
               std::chrono::sys_seconds now) {
  store.Select(host, "/", now);
  store.Select("www." + host, "/a/", now);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto now = std::chrono::sys_days(std::chrono::year(2024) / 3 / 1) + std::chrono::hours(12);
  vkprobe::http::CookieStore store;
  std::vector<std::string> hosts;
  bool first = true;
  while (!input.empty()) {
    std::string_view line = input.substr(0, input.find('\n'));
    input.remove_prefix(line.size() == input.size() ? line.size() : line.size() + 1);
    if (first || line.starts_with('@')) {
      hosts.emplace_back(line.substr(first ? 0 : 1));
      first = false;
    } else if (line.empty()) {
      SelectFor(store, hosts.back(), now);
    } else {
      store.Store(line, hosts.back(), now);
    }
  }
  for (const std::string& host : hosts) {
    SelectFor(store, host, now);
    SelectFor(store, host, now + std::chrono::hours(24 * 365));
  }
  return 0;
}
