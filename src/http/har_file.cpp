#include "http/har_file.h"

#include <utility>
#include <vector>

namespace vkprobe::http {

void WriteHarFile(const std::string& path, const std::deque<Hop>& hops,
                  const std::optional<HarMask>& mask) {
  std::vector<const Hop*> list;
  list.reserve(hops.size());
  for (const Hop& hop : hops) list.push_back(&hop);
  HarFileWriter writer(path, HarPieces(list, mask));
  for (const Hop& hop : hops) writer.Write(hop);
  writer.Finish();
}

HarFileWriter::HarFileWriter(const std::string& path, HarPieces pieces)
    : pieces_(std::move(pieces)), file_(path, "the HAR file", file::Privacy::kOwnerOnly) {}

void HarFileWriter::Write(const Hop& hop) { file_.Write(pieces_.Entry(hop)); }

void HarFileWriter::Finish() {
  file_.Write(pieces_.End());
  file_.Commit();
}

}  // namespace vkprobe::http
