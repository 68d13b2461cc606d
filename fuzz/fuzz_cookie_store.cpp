// Set-Cookie values as answers send them. The first line is the answering host, every further
// line one Set-Cookie value; then the store selects for that host and a subdomain.
#include <chrono>
#include <cstdint>
#include <string_view>

#include "http/cookie_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view host = input.substr(0, input.find('\n'));
  input.remove_prefix(host.size() == input.size() ? host.size() : host.size() + 1);
  const auto now = std::chrono::sys_days(std::chrono::year(2024) / 3 / 1) + std::chrono::hours(12);
  vkprobe::http::CookieStore store;
  while (!input.empty()) {
    std::string_view line = input.substr(0, input.find('\n'));
    store.Store(line, host, now);
    input.remove_prefix(line.size() == input.size() ? line.size() : line.size() + 1);
  }
  store.Select(host, "/", now);
  store.Select("www." + std::string(host), "/a/", now + std::chrono::hours(24 * 365));
  return 0;
}
