// Home pages. The user id cut is what stands between the page's first "id: " and a comma
// within the 16 bytes from "id: " on: at most 11 bytes without a comma, followed by that comma.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "login/session_capture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  const std::string id = vkprobe::login::CutUserId(page);
  if (id.size() > 11 || id.find(',') != std::string::npos) std::abort();
  if (!id.empty()) {
    const std::size_t start = page.find("id: ") + 4;
    if (page.compare(start, id.size(), id) != 0 || page[start + id.size()] != ',') std::abort();
  }
  return 0;
}
