// The HAR log of a journal's hops, written to the file the user named.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "http/har.h"
#include "http/journal.h"

namespace vkprobe::http {

// Writes the HAR text of `hops` to `path`, replacing what the file held; a new file is
// readable by its owner only, since a log that keeps the session lets anyone act as the user.
// Throws vkprobe::Error naming the file and the reason when it cannot be written whole.
void WriteHarFile(const std::string& path, const std::deque<Hop>& hops,
                  const std::optional<HarMask>& mask);

// The same an entry at a time, for a window that keeps answering meanwhile: the file is open
// from the start, and each WriteNext writes the next piece. The hops must outlive it.
class HarFileWriter {
 public:
  HarFileWriter(const std::string& path, std::vector<const Hop*> hops,
                const std::optional<HarMask>& mask);
  ~HarFileWriter();
  HarFileWriter(const HarFileWriter&) = delete;
  HarFileWriter& operator=(const HarFileWriter&) = delete;

  // Writes the next piece; false once the log is whole and the file closed.
  bool WriteNext();

  std::size_t EntriesWritten() const { return pieces_.EntriesDone(); }
  std::size_t Entries() const { return pieces_.Entries(); }
  const std::string& Path() const { return path_; }

 private:
  [[noreturn]] void Fail(int error);

  std::string path_;
  HarPieces pieces_;
  int file_ = -1;
};

}  // namespace vkprobe::http
