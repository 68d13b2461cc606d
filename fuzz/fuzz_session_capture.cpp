// Cookie texts as the browser reports them. A captured session id is at most 68 bytes, holds
// no ";", and stands in the text right after a whole "remixsid=" cookie name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "login/session_capture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string cookies(reinterpret_cast<const char*>(data), size);
  const std::string id = vkprobe::login::CaptureSessionId(cookies);
  if (id.size() > 68 || id.find(';') != std::string::npos) std::abort();
  if (!id.empty() && !cookies.starts_with("remixsid=" + id) &&
      cookies.find("; remixsid=" + id) == std::string::npos) {
    std::abort();
  }
  (void)vkprobe::login::IsSessionAccepted(id);
  return 0;
}
