// The HAR log of a journal's hops, written to the file the user named.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "file/atomic_writer.h"
#include "http/har.h"
#include "http/journal.h"

namespace vkprobe::http {

// Writes the HAR text of `hops` to `path` through the atomic writer, replacing the file whole
// or not at all; the file is readable by its owner only, whatever it allowed before, since a
// log that keeps the session lets anyone act as the user. Throws vkprobe::Error naming the
// file and the reason when it cannot be written.
void WriteHarFile(const std::string& path, const std::deque<Hop>& hops,
                  const std::optional<HarMask>& mask);

// The same a hop at a time, for a journal that is written from elsewhere meanwhile: `pieces`
// was made from the hops to be written, and each Write adds the next entry. The file takes
// the target's place only at Finish; a writer dropped before it leaves the old file as it was.
class HarFileWriter {
 public:
  HarFileWriter(const std::string& path, HarPieces pieces);

  void Write(const Hop& hop);
  // Writes the log's end and puts the file in place.
  void Finish();

 private:
  HarPieces pieces_;
  file::AtomicWriter file_;
};

}  // namespace vkprobe::http
