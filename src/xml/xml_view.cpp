#include "xml/xml_view.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "text/bytes.h"
#include "text/utf8.h"

namespace vkprobe::xml {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), text::IsWhitespace);
}

// Lenient beyond ASCII: any byte of a multi-byte character may be part of a name.
bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         static_cast<std::uint8_t>(c) >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '.' || c == '-'; }

bool IsXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Well-formed UTF-8 of characters XML allows.
bool HoldsOnlyXmlChars(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // kIllFormed is no character of XML's either.
    if (!IsXmlChar(text::DecodeUtf8(text, i))) return false;
  }
  return true;
}

std::size_t NameLength(std::string_view text, std::size_t at) {
  if (at >= text.size() || !IsNameStart(text[at])) return 0;
  std::size_t i = at + 1;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  return i - at;
}

// The length of the reference that starts with "&" at `at`, or 0 when it is none XML reads.
std::size_t ReferenceLength(std::string_view text, std::size_t at, bool any_entity) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    const bool hex = i + 1 < text.size() && text[i + 1] == 'x';
    i += hex ? 2 : 1;
    const std::size_t digits_at = i;
    std::uint32_t value = 0;
    while (i < text.size() && (hex ? text::HexValue(text[i]) >= 0 : IsDigit(text[i]))) {
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(text::HexValue(text[i]));
      if (value > 0x10FFFF) return 0;
      ++i;
    }
    if (i == digits_at || i >= text.size() || text[i] != ';' || !IsXmlChar(value)) return 0;
    return i + 1 - at;
  }
  const std::size_t name = NameLength(text, i);
  if (name == 0 || i + name >= text.size() || text[i + name] != ';') return 0;
  const std::string_view entity = text.substr(i, name);
  if (!any_entity && entity != "lt" && entity != "gt" && entity != "amp" && entity != "apos" &&
      entity != "quot") {
    return 0;
  }
  return name + 2;
}

// Whether character data (text or an attribute value, `stop` excluded) holds only references
// XML reads.
bool ReferencesRead(std::string_view data, bool any_entity) {
  for (std::size_t i = data.find('&'); i != std::string_view::npos; i = data.find('&', i)) {
    const std::size_t length = ReferenceLength(data, i, any_entity);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// The length of the start tag at `at` ("<" already seen), with `empty` set for "/>", or 0.
std::size_t StartTagLength(std::string_view text, std::size_t at, bool any_entity, bool& empty,
                           std::vector<std::string_view>& names) {
  std::size_t i = at + 1;
  const std::size_t name = NameLength(text, i);
  if (name == 0) return 0;
  i += name;
  names.clear();
  while (true) {
    const std::size_t spaces_at = i;
    while (i < text.size() && text::IsWhitespace(text[i])) ++i;
    if (i >= text.size()) return 0;
    if (text[i] == '>' || text.substr(i, 2) == "/>") {
      empty = text[i] == '/';
      std::sort(names.begin(), names.end());
      if (std::adjacent_find(names.begin(), names.end()) != names.end()) return 0;
      return i + (empty ? 2 : 1) - at;
    }
    if (i == spaces_at) return 0;  // an attribute follows only after a space
    const std::size_t attribute = NameLength(text, i);
    if (attribute == 0) return 0;
    names.push_back(text.substr(i, attribute));
    i += attribute;
    while (i < text.size() && text::IsWhitespace(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') return 0;
    ++i;
    while (i < text.size() && text::IsWhitespace(text[i])) ++i;
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return 0;
    const std::size_t end = text.find(text[i], i + 1);
    if (end == std::string_view::npos) return 0;
    const std::string_view value = text.substr(i + 1, end - i - 1);
    if (value.find('<') != std::string_view::npos || !ReferencesRead(value, any_entity)) return 0;
    i = end + 1;
  }
}

// The length of the document type declaration at `at`, its internal subset included, or 0.
std::size_t DoctypeLength(std::string_view text, std::size_t at) {
  std::size_t i = at + 9;  // "<!DOCTYPE"
  if (i >= text.size() || !text::IsWhitespace(text[i])) return 0;
  bool in_subset = false;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = text.find(c, i + 1);
      if (end == std::string_view::npos) return 0;
      i = end + 1;
    } else if (in_subset && text.substr(i, 4) == "<!--") {
      const std::size_t end = text.find("-->", i + 4);
      if (end == std::string_view::npos) return 0;
      i = end + 3;
    } else if (c == '[') {
      in_subset = true;
      ++i;
    } else if (c == ']') {
      in_subset = false;
      ++i;
    } else if (c == '>' && !in_subset) {
      return i + 1 - at;
    } else {
      ++i;
    }
  }
  return 0;
}

// Hands every piece of `text` (after a byte-order mark) to `take(Token, bytes, name)` in order
// and says whether `text` is XML; when it is not, the pieces handed so far are those before
// the fault. The open elements are a stack of its own, so depth costs memory, not the call
// stack.
template <typename Take>
bool Scan(std::string_view text, Take&& take) {
  if (!HoldsOnlyXmlChars(text)) return false;
  std::vector<std::string_view> open;
  std::vector<std::string_view> attribute_names;
  bool root_seen = false;
  bool doctype = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      const std::size_t end = std::min(text.find('<', i), text.size());
      const std::string_view chunk = text.substr(i, end - i);
      if (open.empty()
              ? !IsBlank(chunk)
              : chunk.find("]]>") != std::string_view::npos || !ReferencesRead(chunk, doctype)) {
        return false;
      }
      take(Token::kText, chunk, std::string_view());
      i = end;
      continue;
    }
    const std::string_view rest = text.substr(i);
    std::size_t length = 0;
    Token token = Token::kOther;
    std::string_view name;
    if (rest.starts_with("<!--")) {
      const std::size_t end = rest.find("--", 4);
      if (end == std::string_view::npos || rest.substr(end, 3) != "-->") return false;
      length = end + 3;
    } else if (rest.starts_with("<![CDATA[")) {
      const std::size_t end = rest.find("]]>", 9);
      if (open.empty() || end == std::string_view::npos) return false;
      length = end + 3;
      token = Token::kCData;
    } else if (rest.starts_with("<!DOCTYPE")) {
      length = root_seen || doctype ? 0 : DoctypeLength(rest, 0);
      if (length == 0) return false;
      doctype = true;
    } else if (rest.starts_with("<?")) {
      const std::size_t target = NameLength(rest, 2);
      const std::size_t end = rest.find("?>", 2 + target);
      if (target == 0 || end == std::string_view::npos) return false;
      if (end != 2 + target && !text::IsWhitespace(rest[2 + target])) return false;
      if (rest.substr(2, target) == "xml" && i != 0) return false;
      length = end + 2;
    } else if (rest.starts_with("</")) {
      name = rest.substr(2, NameLength(rest, 2));
      std::size_t end = 2 + name.size();
      while (end < rest.size() && text::IsWhitespace(rest[end])) ++end;
      if (name.empty() || open.empty() || open.back() != name || end >= rest.size() ||
          rest[end] != '>') {
        return false;
      }
      open.pop_back();
      length = end + 1;
      token = Token::kClose;
    } else {
      if (root_seen && open.empty()) return false;  // a second root
      bool empty = false;
      length = StartTagLength(rest, 0, doctype, empty, attribute_names);
      if (length == 0) return false;
      root_seen = true;
      name = rest.substr(1, NameLength(rest, 1));
      token = empty ? Token::kEmpty : Token::kOpen;
      if (!empty) open.push_back(name);
    }
    take(token, rest.substr(0, length), name);
    i += length;
  }
  return root_seen && open.empty();
}

// The indented text, built piece by piece; it stops growing, and is dropped, once it would
// pass `limit`.
class Indenter {
 public:
  explicit Indenter(std::size_t limit) : text_(limit) {}

  void operator()(Token token, std::string_view bytes, std::string_view) {
    switch (token) {
      case Token::kText:
        if (after_ == After::kText) {
          Put(bytes);
        } else if (IsBlank(bytes)) {
          blank_ = bytes;  // dropped unless text follows it
        } else {
          Put(bytes);
          after_ = After::kText;
        }
        return;
      case Token::kCData:
        Put(blank_);
        Put(bytes);
        blank_ = {};
        after_ = After::kText;
        return;
      case Token::kClose:
        --depth_;
        Lead(after_ == After::kOpen);
        break;
      default:
        Lead(false);
        break;
    }
    Put(bytes);
    after_ = After::kMarkup;
    if (token == Token::kOpen) {
      ++depth_;
      after_ = After::kOpen;
    }
  }

  // The whole text, or nothing when it passed the limit.
  bool Finish(std::string& text) { return text_.Finish(text); }

 private:
  enum class After { kStart, kText, kMarkup, kOpen };

  // What goes before markup: nothing after text or at the start, nothing between an element's
  // tags when nothing is inside, else its own line.
  void Lead(bool inline_close) {
    blank_ = {};
    if (after_ == After::kStart || after_ == After::kText || inline_close) return;
    text_.NewLine(depth_);
  }

  void Put(std::string_view bytes) { text_.Put(bytes); }

  text::IndentedText text_;
  std::size_t depth_ = 0;
  After after_ = After::kStart;
  std::string_view blank_;
};

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

}  // namespace

std::optional<std::vector<Piece>> Pieces(std::string_view text) {
  std::vector<Piece> pieces;
  const bool xml = Scan(WithoutByteOrderMark(text),
                        [&](Token token, std::string_view bytes, std::string_view name) {
                          pieces.push_back({token, bytes, name});
                        });
  if (!xml) return std::nullopt;
  return pieces;
}

std::vector<Attribute> Attributes(std::string_view start_tag) {
  // Well-formed already: names, "=", quoted values, separated by spaces.
  std::vector<Attribute> attributes;
  std::size_t i = 1 + NameLength(start_tag, 1);
  while (true) {
    while (i < start_tag.size() && text::IsWhitespace(start_tag[i])) ++i;
    const std::size_t name = NameLength(start_tag, i);
    if (name == 0) return attributes;
    const std::size_t quote = start_tag.find_first_of("\"'", i + name);
    const std::size_t end = start_tag.find(start_tag[quote], quote + 1);
    attributes.push_back({start_tag.substr(i, name), start_tag.substr(quote, end + 1 - quote)});
    i = end + 1;
  }
}

bool IsXml(std::string_view text) {
  return Scan(WithoutByteOrderMark(text), [](Token, std::string_view, std::string_view) {});
}

std::optional<std::string_view> RootName(std::string_view text) {
  std::optional<std::string_view> root;
  const bool xml =
      Scan(WithoutByteOrderMark(text), [&](Token token, std::string_view, std::string_view name) {
        if (!root && (token == Token::kOpen || token == Token::kEmpty)) {
          root = name;
        }
      });
  if (!xml) return std::nullopt;
  return root;
}

std::optional<std::string_view> ElementText(std::string_view text,
                                            std::initializer_list<std::string_view> path) {
  if (path.size() == 0) return std::nullopt;
  const std::string_view* const names = path.begin();
  std::size_t depth = 0;
  std::size_t matched = 0;  // names matched so far; the element of the last one is open
  bool decided = false;
  bool inside = false;  // within the element the path leads to
  const char* content = nullptr;
  std::optional<std::string_view> found;
  const bool xml = Scan(
      WithoutByteOrderMark(text), [&](Token token, std::string_view bytes, std::string_view name) {
        if (decided && !inside) return;
        if (inside) {
          if (token == Token::kOpen || token == Token::kEmpty) {
            decided = true;
            inside = false;  // more than text
          } else if (token == Token::kClose) {
            found = std::string_view(content, static_cast<std::size_t>(bytes.data() - content));
            inside = false;
          }
          return;
        }
        const bool opens = token == Token::kOpen || token == Token::kEmpty;
        if (opens && depth == matched && name == names[matched]) {
          ++matched;
          if (matched == path.size()) {
            decided = true;
            if (token == Token::kEmpty) {
              found = std::string_view();
            } else {
              inside = true;
              content = bytes.data() + bytes.size();
            }
          }
        } else if ((token == Token::kClose && depth == matched && matched > 0) ||
                   (opens && depth == 0)) {
          // The element the path led into ended without the next name, or the root has
          // another name.
          decided = true;
        }
        if (token == Token::kOpen) ++depth;
        if (token == Token::kClose) --depth;
      });
  if (!xml) return std::nullopt;
  return found;
}

std::string XmlView(std::string_view answer, NoteLanguage language) {
  const std::string_view mark = answer.starts_with(kByteOrderMark) ? kByteOrderMark : "";
  Indenter indenter(MaxViewSize(answer.size()) - mark.size());
  if (!Scan(answer.substr(mark.size()), indenter)) {
    return NotXmlNote(language) + "\n" + std::string(answer);
  }
  std::string indented;
  if (indenter.Finish(indented)) return std::string(mark) + indented;
  return TooLongNote(answer.size(), language) + "\n" + std::string(answer);
}

std::string NotXmlNote(NoteLanguage language) { return text::NotFormatNote("XML", language); }

std::string TooLongNote(std::size_t answer_size, NoteLanguage language) {
  return text::TooLongNote("XML", answer_size, language);
}

}  // namespace vkprobe::xml
