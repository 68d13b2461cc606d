// What the comparison of two calls shows, in plain C++: for each call its lines (as signed,
// or as the form went out when the window saw no signature), the digest's input part by part
// with the secret's slot masked, and its answer token by token (JSON, JSONP's JSON, XML, the
// tokens the exact views read) or line by line; and the difference of two such lists as text,
// "  " before an item both hold, "- " before one only the first holds, "+ " before one only
// the second holds, long runs of equal items cut to a few around each change.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "http/journal.h"
#include "request/sign.h"

namespace vkprobe::exchange {

// Equal items kept on each side of a change; a longer run is cut, with a line that says so.
constexpr std::size_t kDiffContext = 3;

struct ComparedCall {
  std::vector<std::string> lines;
  std::vector<std::string> digest_input;  // empty when the call was not signed here
  std::vector<std::string> answer;
  std::string answer_note;  // why the answer is not in tokens, or empty
};

// `hops` are the call's hops, oldest first (at least one); `signature` is the call's or null.
ComparedCall ReadCall(const std::vector<const http::Hop*>& hops,
                      const request::Signature* signature);

struct DiffText {
  std::string text;  // as TextEscapingControls, a line per item
  std::size_t changes = 0;
};

DiffText DiffOf(const std::vector<std::string>& first, const std::vector<std::string>& second);

}  // namespace vkprobe::exchange
