#include "request/answer_view.h"

#include <algorithm>

#include "http/ascii.h"
#include "json/json_view.h"
#include "text/bytes.h"
#include "xml/xml_view.h"

namespace vkprobe::request {

namespace {}  // namespace

Format FormatOf(std::string_view answer, std::string_view content_type) {
  const std::string media =
      http::AsciiLower(text::TrimWhitespace(content_type.substr(0, content_type.find(';'))));
  if (media.ends_with("/xml") || media.ends_with("+xml")) return Format::kXml;
  if (media.ends_with("/json") || media.ends_with("+json") || media.ends_with("javascript")) {
    return SplitJsonp(answer) ? Format::kJsonp : Format::kJson;
  }
  if (!media.empty() && media != "text/plain" && media != "application/octet-stream") {
    return Format::kOther;  // an HTML page, an image: no view of ours
  }
  std::string_view start = text::TrimWhitespace(answer);
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  if (start.starts_with('<')) return Format::kXml;
  if (start.starts_with('{') || start.starts_with('[')) return Format::kJson;
  if (SplitJsonp(answer)) return Format::kJsonp;
  return Format::kOther;
}

bool IsCallbackName(std::string_view name) {
  const auto first = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
  };
  const auto next = [&](char c) { return first(c) || (c >= '0' && c <= '9') || c == '.'; };
  return !name.empty() && first(name.front()) && std::all_of(name.begin() + 1, name.end(), next);
}

std::optional<JsonpCall> SplitJsonp(std::string_view answer) {
  const std::size_t open = answer.find('(');
  const std::size_t close = answer.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  if (!IsCallbackName(text::TrimWhitespace(answer.substr(0, open)))) return std::nullopt;
  std::string_view after = text::TrimWhitespace(answer.substr(close + 1));
  if (after.starts_with(';')) after.remove_prefix(1);
  if (!text::TrimWhitespace(after).empty()) return std::nullopt;
  const std::string_view json = answer.substr(open + 1, close - open - 1);
  if (!json::IsJson(json)) return std::nullopt;
  return JsonpCall{answer.substr(0, open + 1), json, answer.substr(close)};
}

std::string_view ContentTypeOf(const http::Hop& hop) {
  const http::AnswerHead* block = hop.Final();
  return block == nullptr ? std::string_view() : block->Value("Content-Type");
}

std::string AnswerView(std::string_view answer, std::string_view content_type,
                       NoteLanguage language) {
  switch (FormatOf(answer, content_type)) {
    case Format::kXml:
      return xml::XmlView(answer, language);
    case Format::kJson:
      return json::JsonView(answer, language);
    case Format::kJsonp: {
      const JsonpCall call = *SplitJsonp(answer);
      const std::string inside = json::JsonView(call.json, language);
      const std::string too_long = json::TooLongNote(call.json.size(), language);
      if (inside.starts_with(too_long)) return too_long + "\n" + std::string(answer);
      return std::string(text::TrimWhitespace(call.head)) + inside.substr(0, inside.size() - 1) +
             std::string(text::TrimWhitespace(call.tail)) + "\n";
    }
    case Format::kOther:
      break;
  }
  return std::string(answer);
}

}  // namespace vkprobe::request
