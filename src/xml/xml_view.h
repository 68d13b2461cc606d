// The exact XML view, the JSON view's twin: an answer's markup re-indented, each tag,
// comment, processing instruction, CDATA section and run of text copied byte for byte. Only
// whitespace between two pieces of markup with no text in it changes; nothing is ever put
// next to text, so every text node keeps its bytes.
//
// Iterative, so an answer nested to any depth is safe. The view is at most MaxViewSize of the
// answer: markup that would grow past it is shown as received, under a line saying why, and so
// is text that is not well-formed XML.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "note_language.h"
#include "text/indented_text.h"

namespace vkprobe::xml {

// The indentation and the bound that every exact view shares.
using text::kIndentWidth;
using text::kMaxGrowth;
using text::kMaxGrowthSlack;
using text::kMaxIndentLevels;
using text::MaxViewSize;

// The pieces every view of XML reads, each as written, in order: start tags (kOpen, and kEmpty
// for "<a/>"), end tags, runs of text (blank ones between markup too), CDATA sections, and
// kOther for comments, processing instructions and the document type.
enum class Token { kOpen, kClose, kEmpty, kOther, kText, kCData };
struct Piece {
  Token token;
  std::string_view bytes;  // within the text scanned
  std::string_view name;   // a tag's element name; empty for the rest
};

// The pieces of XML `text` (after a byte-order mark), the same scan the indented view makes;
// nothing when it is not XML.
std::optional<std::vector<Piece>> Pieces(std::string_view text);

// The attributes of a start tag that Pieces handed out, in order, each value with its quotes.
struct Attribute {
  std::string_view name;
  std::string_view value;
};
std::vector<Attribute> Attributes(std::string_view start_tag);

// Well-formed XML 1.0 in UTF-8: one root element, tags that close in order, attributes quoted
// and not repeated, references to the five predefined entities or to characters (any entity
// where a document type is declared), no bytes XML forbids.
bool IsXml(std::string_view text);

// The root element's name; nothing when `text` is not XML.
std::optional<std::string_view> RootName(std::string_view text);

// The text, as written (references undecoded), of the element that `path` leads to: the first
// name is the root's, each next one names the first child of that name. Nothing when `text`
// is not XML, no such element exists or it holds more than text.
std::optional<std::string_view> ElementText(std::string_view text,
                                            std::initializer_list<std::string_view> path);

// XML re-indented, an element or other piece of markup per line, the text ended by a line
// feed; anything else as received under NotXmlNote or TooLongNote.
std::string XmlView(std::string_view answer, NoteLanguage language = NoteLanguage::kRussian);

// The lines above an answer shown as received, without their line feed.
std::string NotXmlNote(NoteLanguage language = NoteLanguage::kRussian);
std::string TooLongNote(std::size_t answer_size, NoteLanguage language = NoteLanguage::kRussian);

}  // namespace vkprobe::xml
