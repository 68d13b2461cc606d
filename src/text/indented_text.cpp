#include "text/indented_text.h"

#include <algorithm>
#include <utility>

namespace vkprobe::text {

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
