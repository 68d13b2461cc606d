// The journal's hops as a HAR 1.2 log, as browsers' developer tools export one: an entry per
// hop with its request, its answer (the final block; interim ones are left out), timings and
// start time. A hop that failed still has an entry, with status 0 and its message in "_error".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/journal.h"

namespace vkprobe::http {

inline constexpr char kMaskText[] = "MASKED";
// The content member, true, of a body the journal dropped, so that a log read back says so.
inline constexpr char kDroppedMember[] = "_dropped";

// What a log masks: the values of the form fields called `field` (the name exactly) and of
// the cookies called `cookie` (ignoring case, as the cookie store keys them) that the hops
// sent or were set, wherever those values occur in the log's texts: URLs,
// headers, cookies, post data, status texts, bodies (before base64) and errors.
struct HarMask {
  std::string_view field;
  std::string_view cookie;
};

// The HAR text (JSON, UTF-8, indented) of `hops` in the order given. With `mask`, the values
// it names read kMaskText wherever they occur, as they stand or percent-encoded; only the
// value is replaced. Empty ones, and ones of whitespace alone, stay as sent, so the log still
// tells that none was sent.
std::string HarText(const std::vector<const Hop*>& hops, const std::optional<HarMask>& mask);

// The same text a piece at a time, so that a long journal goes out without the whole log held
// at once: a piece per hop in order, the log's head with the first, then the log's end. The
// session's values to mask are read off all of `hops` at once (their forms and cookies, not
// their bodies), since a later hop may set one that an earlier hop's text holds.
class HarPieces {
 public:
  HarPieces(const std::vector<const Hop*>& hops, const std::optional<HarMask>& mask);

  // The next entry's text.
  std::string Entry(const Hop& hop);
  // The log's end, after the last entry.
  std::string End();

 private:
  std::vector<std::string> session_values_;
  std::string head_;
  std::string end_;
  std::size_t entries_ = 0;
};

}  // namespace vkprobe::http
