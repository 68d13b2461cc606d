// The exact JSON view every view of an answer shows: the answer's tokens re-indented, each
// string, number and literal copied byte for byte (escapes as written), members in their order
// and equal names all kept; only the whitespace between tokens changes. A library that parses
// to values sorts or merges members and rewrites numbers such as 12345678901234567890 or 1.10,
// which is why this view reads tokens and never values.
//
// Iterative, so an answer nested to any depth is safe. The view is at most MaxViewSize of the
// answer: JSON that would grow past it is shown as received, under a line saying why, and so
// is text that is not JSON.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "note_language.h"
#include "text/indented_text.h"

namespace vkprobe::json {

// The indentation and the bound that every exact view shares.
using text::kIndentWidth;
using text::kMaxGrowth;
using text::kMaxGrowthSlack;
using text::kMaxIndentLevels;
using text::MaxViewSize;

// The tokens every view of JSON reads, each as written, in order.
enum class Token { kBeginObject, kEndObject, kBeginArray, kEndArray, kName, kValue };
struct Piece {
  Token token;
  std::string_view bytes;  // within the text scanned
};

// The tokens of JSON `text`, the same scan the indented view makes; nothing when it is not
// JSON.
std::optional<std::vector<Piece>> Pieces(std::string_view text);

// One JSON value with whitespace around it, by RFC 8259's grammar, its strings well-formed
// UTF-8 (as the RFC asks of JSON text).
bool IsJson(std::string_view text);

// Whether `text` is JSON whose value is an object with a member named `name` (ASCII), the
// names compared as their escapes decode.
bool IsObjectWithMember(std::string_view text, std::string_view name);

// The token, as written, of the string, number or literal that `path` leads to in JSON `text`:
// each name (ASCII, compared as the escapes decode) a member of the object the name before it
// leads to, the first a member of `text`'s top object; of equal names the first counts. Nothing
// when `text` is not JSON or the path leads to no such token.
std::optional<std::string_view> MemberToken(std::string_view text,
                                            std::initializer_list<std::string_view> path);

// JSON re-indented: a member or element per line, "name": value, the text ended by a line
// feed; JSON that would pass MaxViewSize as received under TooLongNote; anything that is not
// JSON as received under NotJsonNote.
std::string JsonView(std::string_view answer, NoteLanguage language = NoteLanguage::kRussian);

// The lines above an answer that the view shows as received, without their line feed.
std::string NotJsonNote(NoteLanguage language = NoteLanguage::kRussian);
std::string TooLongNote(std::size_t answer_size, NoteLanguage language = NoteLanguage::kRussian);

}  // namespace vkprobe::json
