#include "http/har_file.h"

#include <vector>

#include "file/atomic_writer.h"

namespace vkprobe::http {

void WriteHarFile(const std::string& path, const std::deque<Hop>& hops,
                  const std::optional<HarMask>& mask) {
  std::vector<const Hop*> list;
  list.reserve(hops.size());
  for (const Hop& hop : hops) list.push_back(&hop);
  file::WriteFile(path, HarText(list, mask), "the HAR file", file::Privacy::kOwnerOnly);
}

}  // namespace vkprobe::http
