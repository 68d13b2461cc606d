// URLs and redirect Locations: the first line is the request's URL, the rest a Location
// resolved against it.
#include <cstdint>
#include <string_view>

#include "error.h"
#include "http/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t feed = input.find('\n');
  try {
    vkprobe::http::Url base = vkprobe::http::SplitUrl(input.substr(0, feed));
    vkprobe::http::Url next = vkprobe::http::ResolveLocation(
        base, feed == std::string_view::npos ? std::string_view() : input.substr(feed + 1));
    (void)next.Target();
    (void)next.Text();
    (void)next.HostHeader();
    (void)next.SameOrigin(base);
  } catch (const vkprobe::Error&) {
    // A malformed URL or Location is a message for the user; only crashes count here.
  }
  return 0;
}
