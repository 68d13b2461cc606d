// The HAR log of a journal's hops, written to the file the user named.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "http/har.h"
#include "http/journal.h"

namespace vkprobe::http {

// Writes the HAR text of `hops` to `path` through the atomic writer, replacing the file whole
// or not at all; the file is readable by its owner only, whatever it allowed before, since a
// log that keeps the session lets anyone act as the user. Throws vkprobe::Error naming the
// file and the reason when it cannot be written.
void WriteHarFile(const std::string& path, const std::deque<Hop>& hops,
                  const std::optional<HarMask>& mask);

}  // namespace vkprobe::http
