#include "http/history_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "error.h"
#include "file/atomic_writer.h"
#include "http/har_read.h"

namespace vkprobe::http {

namespace {

constexpr char kNoun[] = "the history file";

std::string DirectoryOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Makes `directory` and its missing parents, each for the owner only, as state directories
// are.
void MakePrivateDirectory(const std::string& path, const std::string& directory) {
  if (mkdir(directory.c_str(), 0700) == 0) return;
  if (errno == ENOENT && directory.find('/', 1) != std::string::npos) {
    MakePrivateDirectory(path, DirectoryOf(directory));
    if (mkdir(directory.c_str(), 0700) == 0) return;
  }
  if (errno != EEXIST) {
    throw Error("cannot write " + std::string(kNoun) + " " + path + ": " + std::strerror(errno));
  }
}

}  // namespace

std::string HistoryPath(const std::string& state_home) {
  return state_home + "/vkprobe/journal.har";
}

bool HistoryKept(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

void WriteHistory(const std::string& path, const std::deque<Hop>& hops, const HarMask& mask) {
  const std::string directory = DirectoryOf(path);
  MakePrivateDirectory(path, directory);
  // One made before, or by the user, is narrowed too: the log tells what the user did.
  chmod(directory.c_str(), 0700);
  std::vector<const Hop*> all;
  all.reserve(hops.size());
  for (const Hop& hop : hops) all.push_back(&hop);
  // Each entry measured as it will be written, the session's values read off all the hops:
  // after the first, whose piece carries the log's head, each piece is ",\n" and the entry.
  HarPieces measure(all, mask);
  measure.Entry(Hop{});
  // The log with no entries, and the 4 bytes that entries add around themselves: the first
  // comes after "\n" where the others come after ",\n", and the end then follows "\n    ".
  std::size_t bytes = HarPieces(all, mask).End().size() + 4;
  std::deque<Hop> without_body;
  std::vector<const Hop*> kept;
  for (auto hop = hops.rbegin(); hop != hops.rend() && kept.size() < kMaxHistoryHops; ++hop) {
    const Hop* entry = &*hop;
    // An entry holds its body at least as long as it is: one longer than the room left is not
    // laid out only to be measured.
    const bool too_long = hop->body.size() > kMaxHistoryBytes - bytes;
    std::size_t size = too_long ? kMaxHistoryBytes : measure.Entry(*entry).size();
    if (bytes + size > kMaxHistoryBytes && !hop->body.empty()) {
      Hop copy = *hop;
      std::string().swap(copy.body);
      copy.body_dropped = true;
      entry = &without_body.emplace_back(std::move(copy));
      size = measure.Entry(*entry).size();
    }
    if (bytes + size > kMaxHistoryBytes) break;
    bytes += size;
    kept.push_back(entry);
  }
  std::reverse(kept.begin(), kept.end());
  HarPieces pieces(all, mask);
  file::AtomicWriter file(path, kNoun, file::Privacy::kOwnerOnly);
  for (const Hop* hop : kept) file.Write(pieces.Entry(*hop));
  file.Write(pieces.End());
  file.Commit();
}

void RemoveHistory(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw Error("cannot remove " + std::string(kNoun) + " " + path + ": " + std::strerror(errno));
  }
}

History ReadHistory(const std::string& path) {
  if (!HistoryKept(path)) return {};
  try {
    return {ReadHarFile(path), ""};
  } catch (const Error& error) {
    // Kept for whoever wants to look, out of the way of the next run.
    const std::string aside = path + ".damaged";
    std::string damage =
        "Журнал прошлых запусков не прочитан (" + std::string(error.Message()) + ")";
    if (rename(path.c_str(), aside.c_str()) == 0) {
      damage += "; файл отложен в " + aside + ", журнал начат пустым";
    } else {
      damage += "; отложить файл не удалось: " + std::string(std::strerror(errno));
    }
    return {{}, damage};
  }
}

}  // namespace vkprobe::http
