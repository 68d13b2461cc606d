// The journal kept between runs, when the user asks for it: a HAR log with the session masked,
// readable by its owner only in a directory only the owner may enter, so that one reader reads
// it and a log the user opens alike. The file being there is the user's choice: written when
// kept is turned on, removed when it is turned off, and so it is off by default.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "http/har.h"
#include "http/journal.h"

namespace vkprobe::http {

// As many hops as the journal keeps, in a file of at most this many bytes.
inline constexpr std::size_t kMaxHistoryHops = Journal::kMaxHops;
inline constexpr std::size_t kMaxHistoryBytes = std::size_t{16} << 20;

// What the window calls the hops read back from it.
inline constexpr char kHistoryOrigin[] = "журнала прошлых запусков";

// The file in `state_home` ($XDG_STATE_HOME): "vkprobe/journal.har".
std::string HistoryPath(const std::string& state_home);

// Whether the history is kept: its file is there.
bool HistoryKept(const std::string& path);

// The newest of `hops`, within kMaxHistoryHops and kMaxHistoryBytes, as the log at `path`
// through the atomic writer, its values that `mask` names masked. Newest first, a hop whose
// entry goes past the bytes left goes with its body dropped, and once even that does not fit
// the older hops stay out. The directory is made (0700) when it is missing. Throws
// vkprobe::Error naming the file when it cannot be written.
void WriteHistory(const std::string& path, const std::deque<Hop>& hops, const HarMask& mask);

// Stops keeping the history: the file goes. Throws vkprobe::Error when it cannot.
void RemoveHistory(const std::string& path);

struct History {
  std::vector<Hop> hops;  // as HarHops reads them
  // For a file that could not be read: what was wrong and where the file was put aside, so
  // that the caller writes the history afresh; empty otherwise.
  std::string damage;
};

// The hops of the history at `path`; none when it is not kept.
History ReadHistory(const std::string& path);

}  // namespace vkprobe::http
