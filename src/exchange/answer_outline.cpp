/*
 * Turns a JSON or XML answer into a numbered tree of nodes and writes the path of a node. OfJson
 * and OfXml walk the parser's pieces in order: Add numbers each node as it comes, while Open and
 * Close keep a stack of containers and move a container's child list into one shared list when it
 * ends. A node's children can be looked up once it has been closed. Names and values are views
 * into the text passed in. Path climbs from a node through its parents and joins the step each of
 * them adds.
 */
#include "exchange/answer_outline.h"

#include <algorithm>

#include "json/json_view.h"
#include "text/bytes.h"
#include "xml/xml_view.h"

namespace vkprobe::exchange {

namespace {

// A name a reader writes after a dot: ASCII letters, digits, "_" and "$", not first a digit.
bool IsPlainName(std::string_view name) {
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
  };
  return !name.empty() && letter(name.front()) &&
         std::all_of(name.begin(), name.end(),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// Takes views, so literals, names and the temporary strings of std::to_string can be mixed in one
// call; the temporaries live until the call is over.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (const std::string_view part : parts) joined.append(part);
  return joined;
}

// Both pointers must lie in the same text with `begin` not after `end`: a negative difference
// would become a huge size.
std::string_view Between(const char* begin, const char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

// The number is the node's place in nodes_, so a parent has a lower number than its children. The
// row is the count of siblings added before it; with no container open the node is a top one in
// row 0.
std::uint32_t Outline::Add(Kind kind, std::string_view name, std::string_view value) {
  const auto node = static_cast<std::uint32_t>(nodes_.size());
  std::uint32_t parent = kTop;
  std::uint32_t row = 0;
  if (!open_.empty()) {
    parent = open_.back().first;
    row = static_cast<std::uint32_t>(open_.back().second.size());
    open_.back().second.push_back(node);
  }
  nodes_.push_back({kind, parent, row, 0, 0, name, value});
  return node;
}

void Outline::Open(std::uint32_t node) { open_.emplace_back(node, std::vector<std::uint32_t>()); }

// Inner containers close first, so each one's children lie side by side in children_. For
// `{"a":1,"b":[2]}` the array (node 2) closes with children_ = [3]; then the object appends 1 and
// 2, giving [3, 1, 2], with first_child 1 and child_count 2.
void Outline::Close(const char* end) {
  auto& [node, children] = open_.back();
  Node& closed = nodes_[node];
  closed.first_child = static_cast<std::uint32_t>(children_.size());
  closed.child_count = static_cast<std::uint32_t>(children.size());
  // Until now the value was the opening token; it keeps its start and gets a new end, and so
  // covers the container as written.
  closed.value = Between(closed.value.data(), end);
  children_.insert(children_.end(), children.begin(), children.end());
  open_.pop_back();
}

std::optional<Outline> Outline::OfJson(std::string_view json) {
  const std::optional<std::vector<json::Piece>> pieces = json::Pieces(json);
  if (!pieces) return std::nullopt;
  Outline outline;
  // Holds a member's name until its value comes; a value in an array or at the top finds it empty.
  std::string_view name;
  for (const json::Piece& piece : *pieces) {
    switch (piece.token) {
      case json::Token::kName:
        name = piece.bytes;
        continue;
      case json::Token::kBeginObject:
      case json::Token::kBeginArray:
        outline.Open(
            outline.Add(piece.token == json::Token::kBeginObject ? Kind::kObject : Kind::kArray,
                        name, piece.bytes));
        break;
      case json::Token::kEndObject:
      case json::Token::kEndArray:
        outline.Close(piece.bytes.data() + piece.bytes.size());
        break;
      case json::Token::kValue:
        outline.Add(Kind::kScalar, name, piece.bytes);
        break;
    }
    // The name is used up. A name token skips this by `continue`, or it would be lost before its
    // value.
    name = {};
  }
  return outline;
}

std::optional<Outline> Outline::OfXml(std::string_view xml) {
  const std::optional<std::vector<xml::Piece>> pieces = xml::Pieces(xml);
  if (!pieces) return std::nullopt;
  Outline outline;
  outline.xml_ = true;
  // The attributes are added right after the element opens, so they are its first children, ahead
  // of its texts and elements.
  const auto open_element = [&](const xml::Piece& piece) {
    const std::uint32_t node = outline.Add(Kind::kElement, piece.name, piece.bytes);
    outline.Open(node);
    for (const xml::Attribute& attribute : xml::Attributes(piece.bytes)) {
      outline.Add(Kind::kAttribute, attribute.name, attribute.value);
    }
    return node;
  };
  // The element open and the first byte of its content, while it holds only text.
  std::vector<bool> text_only;
  for (const xml::Piece& piece : *pieces) {
    switch (piece.token) {
      case xml::Token::kOpen:
        if (!text_only.empty()) text_only.back() = false;
        open_element(piece);
        // One flag per open element, in step with outline.open_: true until a child element turns
        // up. Attributes and texts leave it as it is.
        text_only.push_back(true);
        break;
      case xml::Token::kEmpty: {
        if (!text_only.empty()) text_only.back() = false;
        const std::uint32_t node = open_element(piece);
        outline.Close(piece.bytes.data() + piece.bytes.size());
        // Close has just made the value the whole tag; an element without content counts as one
        // holding an empty text.
        outline.nodes_[node].value = {};
        outline.nodes_[node].text_only = true;
        break;
      }
      case xml::Token::kClose: {
        const std::uint32_t node = outline.open_.back().first;
        auto& children = outline.open_.back().second;
        if (text_only.back()) {
          // Its text, as written, in place of runs of text below it.
          const Node& element = outline.nodes_[node];
          // The value is still the opening tag here, so its end is the first byte of the content.
          // It has to be read before Close stretches the value.
          const char* content = element.value.data() + element.value.size();
          // The text nodes leave the child list but stay in nodes_, so the other numbers hold. `<a
          // x="1">hi</a>` makes nodes a, x and the text; a keeps the child x and gets the value
          // `hi`.
          std::erase_if(children, [&](std::uint32_t child) {
            return outline.nodes_[child].kind == Kind::kText;
          });
          outline.Close(piece.bytes.data() + piece.bytes.size());
          outline.nodes_[node].value = Between(content, piece.bytes.data());
          outline.nodes_[node].text_only = true;
        } else {
          outline.Close(piece.bytes.data() + piece.bytes.size());
        }
        text_only.pop_back();
        break;
      }
      case xml::Token::kText:
      case xml::Token::kCData:
        // Blank text between elements makes no node, a blank CDATA section does. Text outside the
        // root has no open element and is dropped.
        if (!outline.open_.empty() &&
            (piece.token == xml::Token::kCData ||
             !std::all_of(piece.bytes.begin(), piece.bytes.end(), text::IsWhitespace))) {
          outline.Add(Kind::kText, {}, piece.bytes);
        }
        break;
      case xml::Token::kOther:
        break;
    }
  }
  return outline;
}

std::string Outline::Path(std::uint32_t node) const {
  // From the top down, without recursion: an answer may nest deeper than the stack.
  std::vector<std::uint32_t> line;
  for (std::uint32_t at = node; at != kTop; at = nodes_[at].parent) line.push_back(at);
  std::string path;
  for (auto at = line.rbegin(); at != line.rend(); ++at) {
    // The top JSON value adds nothing, so the path is still empty at the first member, which then
    // gets no dot: "", `response`, `[0]`, `.first_name` join to `response[0].first_name`.
    path += xml_ ? XmlStep(*at) : JsonStep(*at, path.empty());
  }
  return path;
}

std::string Outline::JsonStep(std::uint32_t node, bool first) const {
  const Node& at = nodes_[node];
  if (at.parent == kTop) return {};
  if (nodes_[at.parent].kind == Kind::kArray) return Joined({"[", std::to_string(at.row), "]"});
  // A member's name is its token with the quotes, which are cut off here to test it and to write
  // it after a dot.
  const std::string_view bare = at.name.substr(1, at.name.size() - 2);
  if (IsPlainName(bare)) return Joined({first ? "" : ".", bare});
  // The token goes in with its own quotes and escapes: a member `user id` gives `["user id"]`.
  return Joined({"[", at.name, "]"});
}

std::string Outline::XmlStep(std::uint32_t node) const {
  const Node& at = nodes_[node];
  if (at.parent == kTop) return Joined({"/", at.name});
  if (at.kind == Kind::kAttribute) return Joined({"/@", at.name});
  // XPath counts from 1 among the siblings of the same name (or among the texts), and names
  // the index only where there are several.
  const Node& parent = nodes_[at.parent];
  std::size_t position = 0;
  std::size_t count = 0;
  for (std::uint32_t row = 0; row < parent.child_count; ++row) {
    const Node& sibling = nodes_[Child(at.parent, row)];
    if (sibling.kind != at.kind || sibling.name != at.name) continue;
    ++count;
    // Stops following `count` after this node's own row. For children name, user, user the node in
    // row 1 gets position 1 of 2, hence `/user[1]`.
    if (row <= at.row) position = count;
  }
  const std::string_view name = at.kind == Kind::kText ? "text()" : at.name;
  if (count < 2) return Joined({"/", name});
  return Joined({"/", name, "[", std::to_string(position), "]"});
}

}  // namespace vkprobe::exchange
