// The HAR log of a journal's hops, written to the file the user named.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "http/har.h"
#include "http/journal.h"

namespace vkprobe::http {

// Writes the HAR text of `hops` to `path`, replacing what the file held; a new file is
// readable by its owner only, since a log that keeps the session lets anyone act as the user.
// Throws vkprobe::Error naming the file and the reason when it cannot be written whole.
void WriteHarFile(const std::string& path, const std::deque<Hop>& hops,
                  const std::optional<HarMask>& mask);

// The same a hop at a time, for a journal that is written from elsewhere meanwhile: the file
// is open from the start, and each Write adds the next entry.
class HarFileWriter {
 public:
  HarFileWriter(const std::string& path, const std::optional<HarMask>& mask);
  ~HarFileWriter();
  HarFileWriter(const HarFileWriter&) = delete;
  HarFileWriter& operator=(const HarFileWriter&) = delete;

  void Write(const Hop& hop);
  // Writes the log's end and closes the file.
  void Finish();

 private:
  void WriteText(std::string_view text);
  [[noreturn]] void Fail(int error);

  std::string path_;
  HarPieces pieces_;
  int file_ = -1;
};

}  // namespace vkprobe::http
