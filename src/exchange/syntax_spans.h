// Where the pieces of an exact view (JSON, JSONP's JSON, XML) lie in the text a view shows,
// by kind, for their colours: JSON names, strings, numbers and literals; XML tags and
// attribute names, attribute values as strings. Found by the same scan the view was made by,
// over the text shown from its start or from its second line (below the note on an API error
// or a cut body); a text that holds none of them gets none. Linear in the text.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vkprobe::exchange {

enum class Syntax { kName, kString, kNumber, kLiteral, kTag, kAttribute };

struct SyntaxSpan {
  std::size_t begin;  // byte offsets into the text
  std::size_t end;
  Syntax syntax;
  bool operator==(const SyntaxSpan&) const = default;
};

// In order, none overlapping.
std::vector<SyntaxSpan> SyntaxSpans(std::string_view shown);

}  // namespace vkprobe::exchange
