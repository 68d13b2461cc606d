// A HAR log read back as journal hops: the program's own logs, and any HAR 1.2 log that
// browsers' developer tools export (Chrome's, Firefox's). What a log does not tell, such as the
// exact request bytes, is rebuilt from its entries: the request line, the headers as
// "Name: value" lines and the post data. Members a log leaves out take their defaults; only
// startedDateTime, request.method, request.url and response.status must be there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "http/journal.h"

namespace vkprobe::http {

// The largest HAR file read: a full journal's bodies as base64, with room to spare.
inline constexpr std::size_t kMaxHarFileBytes = std::size_t{512} << 20;

// The hops of the HAR text `text`, in the log's order. Each hop's `call` numbers the call it
// belongs to from 1: an entry that follows where the one before it redirected joins that
// entry's call, which the client then followed as a redirect. Throws vkprobe::Error
// "Файл <name> не открыт как HAR: <what is wrong>" when `text` is no HAR log.
std::vector<Hop> HarHops(std::string_view text, const std::string& name);

// The same for the HAR file at `path`, read through the user file reader within
// kMaxHarFileBytes.
std::vector<Hop> ReadHarFile(const std::string& path);

}  // namespace vkprobe::http
