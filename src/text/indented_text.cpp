#include "text/indented_text.h"

#include <algorithm>
#include <utility>

namespace vkprobe::text {

std::string NotFormatNote(std::string_view format, NoteLanguage language) {
  const std::string name(format);
  if (language == NoteLanguage::kEnglish) return "[shown as received: this is not " + name + "]";
  return "[показан как получен: это не " + name + "]";
}

std::string TooLongNote(std::string_view format, std::size_t answer_size, NoteLanguage language) {
  const std::string name(format);
  const std::string bound = std::to_string(kMaxGrowth) + " × " + std::to_string(answer_size) +
                            " + " + std::to_string(kMaxGrowthSlack);
  if (language == NoteLanguage::kEnglish) {
    return "[" + name + " shown as received: indented it would take more than " + bound + " bytes]";
  }
  return "[" + name + " показан как получен: с отступами он занял бы больше " + bound + " байт]";
}

void IndentedText::Put(std::string_view bytes) {
  if (over_) return;
  if (text_.size() + bytes.size() > limit_) {
    over_ = true;
    text_ = {};
    return;
  }
  text_.append(bytes);
}

void IndentedText::NewLine(std::size_t depth) {
  static const std::string kSpaces(kIndentWidth * kMaxIndentLevels, ' ');
  Put("\n");
  Put(std::string_view(kSpaces).substr(0, kIndentWidth * std::min(depth, kMaxIndentLevels)));
}

bool IndentedText::Finish(std::string& text) {
  Put("\n");
  if (over_) return false;
  text = std::move(text_);
  return true;
}

}  // namespace vkprobe::text
