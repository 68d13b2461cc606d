// Finding a text in a long UTF-8 text as a user types it into a find field: ignoring case,
// without overlaps, in byte offsets; and the conversion of such a text to the toolkit's.
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>
#include <vector>

namespace vkprobe::exchange {

struct TextSpan {
  std::size_t begin;
  std::size_t end;
  bool operator==(const TextSpan&) const = default;
};

// Where `needle` occurs in valid UTF-8 `text`, in order. A text of many MiB is converted a
// piece at a time.
std::vector<TextSpan> FindText(std::string_view text, const QString& needle);

// Valid UTF-8 `bytes` as the toolkit's text.
QString Utf16Text(std::string_view bytes);

}  // namespace vkprobe::exchange
