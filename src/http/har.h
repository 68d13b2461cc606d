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

// What a log masks: the value of every form field and URL query field called `field` (the
// name exactly) and of every cookie called `cookie` (ignoring case, as the cookie store keys
// them), in Cookie lines, Set-Cookie values, post data, URLs and Location headers alike.
struct HarMask {
  std::string_view field;
  std::string_view cookie;
};

// The HAR text (JSON, UTF-8, indented) of `hops` in the order given. With `mask`, the values
// it names read kMaskText wherever they show; empty ones stay empty, so the log still tells
// that none was sent.
std::string HarText(const std::vector<const Hop*>& hops, const std::optional<HarMask>& mask);

// The same text a piece at a time, so that a long journal goes out without the whole log held
// at once: the log's head with the first entry, each further entry, and the log's end. Every
// piece is made from the hop as it is when the piece is asked for, so the hops must outlive
// the pieces.
class HarPieces {
 public:
  HarPieces(std::vector<const Hop*> hops, const std::optional<HarMask>& mask);

  // The next piece, or false when the log is whole.
  bool Next(std::string& piece);

  std::size_t EntriesDone() const { return next_; }
  std::size_t Entries() const { return hops_.size(); }

 private:
  std::vector<const Hop*> hops_;
  std::optional<HarMask> mask_;
  std::string head_;
  std::string end_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace vkprobe::http
