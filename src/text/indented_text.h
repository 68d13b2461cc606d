// The text an exact view (JSON, XML) lays an answer out in: a level indents by kIndentWidth
// spaces, up to kMaxIndentLevels levels (deeper ones stay there, so that deep nesting does not
// make every line long), and the text never grows past the limit it is given, MaxViewSize of
// the answer, beyond which the view shows the answer as received.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "note_language.h"

namespace vkprobe::text {

constexpr std::size_t kIndentWidth = 2;
constexpr std::size_t kMaxIndentLevels = 32;
constexpr std::size_t kMaxGrowth = 4;
constexpr std::size_t kMaxGrowthSlack = 4096;

constexpr std::size_t MaxViewSize(std::size_t answer_size) {
  return kMaxGrowth * answer_size + kMaxGrowthSlack;
}

// The notes over an answer a view of `format` ("JSON", "XML") shows as received: it is no
// such text, or laid out it would pass MaxViewSize of its `answer_size`.
std::string NotFormatNote(std::string_view format, NoteLanguage language);
std::string TooLongNote(std::string_view format, std::size_t answer_size, NoteLanguage language);

class IndentedText {
 public:
  explicit IndentedText(std::size_t limit) : limit_(limit) {}

  // Appends `bytes`; a text that would pass its limit is over, and empty from then on.
  void Put(std::string_view bytes);
  // A line feed and the indentation of `depth` levels.
  void NewLine(std::size_t depth);
  // Ends the text with a line feed and hands it over; false, and nothing, when it is over.
  bool Finish(std::string& text);

 private:
  const std::size_t limit_;
  std::string text_;
  bool over_ = false;
};

}  // namespace vkprobe::text
