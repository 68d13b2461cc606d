// Every file the program writes replaces its target whole or not at all, as git and dpkg
// replace files: the bytes go to a temporary file beside the target, which is flushed to the
// disk and renamed over it. A failure leaves the old file as it was and no temporary file.
// A symlink at the target is replaced by the new file, never followed; a directory, a device,
// a FIFO or a socket there is refused, and so is a file the user may not write to.
#pragma once

#include <string>
#include <string_view>

namespace vkprobe::file {

enum class Privacy {
  kOwnerOnly,  // 0600, whatever the old file allowed: the bytes may hold the session
  kAsBefore,   // the old file's permissions, else 0644 less the umask
};

// A file written in pieces. Every error is a vkprobe::Error "cannot write <noun> <path>:
// <reason>", for instance "cannot write the HAR file out.har: No space left on device".
class AtomicWriter {
 public:
  // Creates the temporary file; `noun` names the file in messages ("the HAR file").
  AtomicWriter(std::string path, std::string noun, Privacy privacy);
  // Removes the temporary file unless Commit() put it in place.
  ~AtomicWriter();
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;

  void Write(std::string_view bytes);
  // Flushes the file and renames it over the target; the writer is done afterwards.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& reason);
  void Discard();

  std::string path_;
  std::string noun_;
  std::string temporary_;
  int descriptor_ = -1;
};

// `bytes` as the whole of the file at `path`, through an AtomicWriter.
void WriteFile(const std::string& path, std::string_view bytes, const std::string& noun,
               Privacy privacy);

}  // namespace vkprobe::file
