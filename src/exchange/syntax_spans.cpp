/*
 * Works out which byte ranges of a displayed body to colour, as JSON, JSONP or markup. SyntaxSpans
 * tries the whole text first and then what follows its first line; SpansOf picks the parser, and
 * JsonSpans or TagSpans turns the pieces into spans. The pieces are views into the displayed text,
 * so subtracting its start gives offsets into the whole, even when only a suffix was parsed.
 */
#include "exchange/syntax_spans.h"

#include <optional>

#include "json/json_view.h"
#include "request/answer_view.h"
#include "text/bytes.h"
#include "xml/xml_view.h"

namespace vkprobe::exchange {

namespace {

void JsonSpans(std::string_view text, const std::vector<json::Piece>& pieces,
               std::vector<SyntaxSpan>& spans) {
  for (const json::Piece& piece : pieces) {
    const std::size_t begin = static_cast<std::size_t>(piece.bytes.data() - text.data());
    const std::size_t end = begin + piece.bytes.size();
    if (piece.token == json::Token::kName) {
      spans.push_back({begin, end, Syntax::kName});
    } else if (piece.token == json::Token::kValue) {
      // The first byte settles the kind: a quote means a string, a minus or digit a number, and
      // anything else a literal such as true or null.
      const char first = piece.bytes.front();
      const Syntax syntax = first == '"'                                     ? Syntax::kString
                            : first == '-' || (first >= '0' && first <= '9') ? Syntax::kNumber
                                                                             : Syntax::kLiteral;
      spans.push_back({begin, end, syntax});
    }
  }
}

void TagSpans(std::string_view text, const xml::Piece& piece, std::vector<SyntaxSpan>& spans) {
  const std::size_t at = static_cast<std::size_t>(piece.bytes.data() - text.data());
  const std::size_t end = at + piece.bytes.size();
  // `from` is where the tag's uncovered rest begins. In `<a b="c">` the first tag span is bytes 0
  // to 3 and the name 3 to 4; the equals sign stays uncoloured.
  std::size_t from = at;
  for (const xml::Attribute& attribute : xml::Attributes(piece.bytes)) {
    const auto name = static_cast<std::size_t>(attribute.name.data() - text.data());
    const auto value = static_cast<std::size_t>(attribute.value.data() - text.data());
    spans.push_back({from, name, Syntax::kTag});
    spans.push_back({name, name + attribute.name.size(), Syntax::kAttribute});
    spans.push_back({value, value + attribute.value.size(), Syntax::kString});
    from = value + attribute.value.size();
  }
  spans.push_back({from, end, Syntax::kTag});
}

// The spans of `part`, a suffix of `text`, when it is one of the views.
bool SpansOf(std::string_view text, std::string_view part, std::vector<SyntaxSpan>& spans) {
  std::size_t first = 0;
  while (first < part.size() && text::IsWhitespace(part[first])) ++first;
  // A UTF-8 byte order mark may stand before the first bracket.
  if (part.substr(first).starts_with('<') || part.substr(first).starts_with("\xEF\xBB\xBF<")) {
    const std::optional<std::vector<xml::Piece>> pieces = xml::Pieces(part);
    // Failure comes before any span is added, so a second attempt starts with an empty list.
    if (!pieces) return false;
    for (const xml::Piece& piece : *pieces) {
      if (piece.token == xml::Token::kOpen || piece.token == xml::Token::kEmpty ||
          piece.token == xml::Token::kClose || piece.token == xml::Token::kOther) {
        TagSpans(text, piece, spans);
      }
    }
    return true;
  }
  std::string_view json = part;
  // Only the JSON inside a JSONP call is coloured, not the callback around it.
  if (const std::optional<request::JsonpCall> call = request::SplitJsonp(part)) json = call->json;
  const std::optional<std::vector<json::Piece>> pieces = json::Pieces(json);
  if (!pieces) return false;
  JsonSpans(text, *pieces, spans);
  return true;
}

}  // namespace

std::vector<SyntaxSpan> SyntaxSpans(std::string_view shown) {
  std::vector<SyntaxSpan> spans;
  if (SpansOf(shown, shown, spans)) return spans;
  const std::size_t line = shown.find('\n');
  // Lets a body be coloured when only its first line is foreign to the format.
  if (line != std::string_view::npos) SpansOf(shown, shown.substr(line + 1), spans);
  return spans;
}

}  // namespace vkprobe::exchange
