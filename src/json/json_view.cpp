#include "json/json_view.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "text/bytes.h"
#include "text/utf8.h"

namespace vkprobe::json {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return text::HexValue(c) >= 0; }

// The lengths of the tokens that start at `at`, or 0 when none starts there.
std::size_t StringLength(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') return i + 1 - at;
    if (static_cast<std::uint8_t>(c) < 0x20) return 0;
    if (c == '\\') {
      const char escaped = i + 1 < text.size() ? text[i + 1] : '\0';
      if (escaped == 'u') {
        if (i + 6 > text.size() ||
            !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i + 2),
                         text.begin() + static_cast<std::ptrdiff_t>(i + 6), IsHexDigit)) {
          return 0;
        }
        i += 6;
      } else if (std::string_view("\"\\/bfnrt").find(escaped) != std::string_view::npos &&
                 escaped != '\0') {
        i += 2;
      } else {
        return 0;
      }
    } else if (static_cast<std::uint8_t>(c) < 0x80) {
      ++i;
    } else if (text::DecodeUtf8(text, i) == text::kIllFormed) {
      return 0;
    }
  }
  return 0;
}

std::size_t NumberLength(std::string_view text, std::size_t at) {
  std::size_t i = at;
  const auto digit = [&] { return i < text.size() && IsDigit(text[i]); };
  const auto digits = [&] {
    while (digit()) ++i;
  };
  if (i < text.size() && text[i] == '-') ++i;
  // A leading zero stands alone. "012" measures 1, and Scan then refuses the "1" because it wants
  // a comma or an end there.
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (digit()) {
    digits();
  } else {
    return 0;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digit()) return 0;
    digits();
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digit()) return 0;
    digits();
  }
  return i - at;
}

std::size_t LiteralLength(std::string_view text, std::size_t at) {
  for (const std::string_view literal : {"true", "false", "null"}) {
    // Only the prefix is compared: "nullx" measures 4, and Scan refuses the "x" that follows.
    if (text.substr(at, literal.size()) == literal) return literal.size();
  }
  return 0;
}

// The length of the string, number or literal token that starts at `at`, or 0.
std::size_t ScalarLength(std::string_view text, std::size_t at) {
  const char c = text[at];
  if (c == '"') return StringLength(text, at);
  if (c == '-' || IsDigit(c)) return NumberLength(text, at);
  return LiteralLength(text, at);
}

// A walk over the tokens of a text, one step per token: what the grammar wants next, and the
// open containers (true for an object), a stack of its own, so depth costs memory, not the
// call stack. Each step hands its token to `take` and says whether the text can still be JSON.
template <typename Take>
class Scanner {
 public:
  Scanner(std::string_view text, Take& take) : text_(text), take_(take) {}

  bool Run() {
    while (true) {
      while (i_ < text_.size() && text::IsWhitespace(text_[i_])) ++i_;
      if (i_ == text_.size()) return want_ == Want::kCommaOrEnd && in_object_.empty();
      if (!Step(text_[i_])) return false;
    }
  }

 private:
  enum class Want { kValue, kValueOrEnd, kName, kNameOrEnd, kColon, kCommaOrEnd };

  bool Step(char c) {
    switch (want_) {
      case Want::kColon:
        return Colon(c);
      case Want::kCommaOrEnd:
        return CommaOrEnd(c);
      case Want::kNameOrEnd:
        return c == '}' ? Close() : Name(c);
      case Want::kName:
        return Name(c);
      case Want::kValueOrEnd:
        return c == ']' ? Close() : Value(c);
      case Want::kValue:
        return Value(c);
    }
    return false;
  }

  bool Colon(char c) {
    if (c != ':') return false;
    ++i_;
    want_ = Want::kValue;
    return true;
  }

  bool CommaOrEnd(char c) {
    if (in_object_.empty()) return false;
    if (c == (in_object_.back() ? '}' : ']')) return Close();
    if (c != ',') return false;
    ++i_;
    want_ = in_object_.back() ? Want::kName : Want::kValue;
    return true;
  }

  bool Name(char c) {
    return Hand(Token::kName, c == '"' ? StringLength(text_, i_) : 0, Want::kColon);
  }

  bool Value(char c) {
    if (c == '{' || c == '[') return Open(c == '{');
    return Hand(Token::kValue, ScalarLength(text_, i_), Want::kCommaOrEnd);
  }

  bool Open(bool object) {
    in_object_.push_back(object);
    return Hand(object ? Token::kBeginObject : Token::kBeginArray, 1,
                object ? Want::kNameOrEnd : Want::kValueOrEnd);
  }

  bool Close() {
    const Token token = in_object_.back() ? Token::kEndObject : Token::kEndArray;
    in_object_.pop_back();
    return Hand(token, 1, Want::kCommaOrEnd);
  }

  // Hands on the token of `length` bytes that starts here, and wants `next` after it; a length
  // of 0 is no token, and the text no JSON.
  bool Hand(Token token, std::size_t length, Want next) {
    if (length == 0) return false;
    take_(token, text_.substr(i_, length));
    i_ += length;
    want_ = next;
    return true;
  }

  std::string_view text_;
  Take& take_;
  std::size_t i_ = 0;
  Want want_ = Want::kValue;
  std::vector<bool> in_object_;
};

// Hands every token of `text` to `take(Token, bytes)` in order and says whether `text` is JSON;
// when it is not, the tokens handed so far are those before the fault.
template <typename Take>
bool Scan(std::string_view text, Take&& take) {
  return Scanner<std::remove_reference_t<Take>>(text, take).Run();
}

// The indented text, built token by token; it stops growing, and is dropped, once it would
// pass `limit`.
class Indenter {
 public:
  explicit Indenter(std::size_t limit) : text_(limit) {}

  // For {"a":[1,2]} the name goes on a new line at 2 spaces, "[" stays beside it, 1 gets its own
  // line at 4 spaces, 2 follows a comma and a new line, "]" returns to 2 spaces and "}" to none.
  void operator()(Token token, std::string_view bytes) {
    switch (token) {
      case Token::kBeginObject:
      case Token::kBeginArray:
        Lead();
        Put(bytes);
        ++depth_;
        opened_ = true;
        return;
      case Token::kEndObject:
      case Token::kEndArray:
        // Lowered before NewLine, so that the bracket lines up with the line that opened its
        // container.
        --depth_;
        if (!opened_) NewLine();  // an empty container stays "{}" or "[]"
        opened_ = false;
        Put(bytes);
        return;
      case Token::kName:
        Lead();
        Put(bytes);
        Put(": ");
        after_name_ = true;
        return;
      case Token::kValue:
        Lead();
        Put(bytes);
        return;
    }
  }

  // The whole text, or nothing when it passed the limit.
  bool Finish(std::string& text) { return text_.Finish(text); }

 private:
  // What goes before a member or an element: nothing after a name, else its own line.
  void Lead() {
    if (after_name_) {
      after_name_ = false;
    } else if (opened_) {
      opened_ = false;
      NewLine();
    } else if (depth_ > 0) {
      Put(",");
      NewLine();
    }
  }

  void NewLine() { text_.NewLine(depth_); }
  void Put(std::string_view bytes) { text_.Put(bytes); }

  text::IndentedText text_;
  std::size_t depth_ = 0;
  // Set from an opening bracket to the next token. It tells a first entry, which takes no comma,
  // from later ones, and marks a container that closes empty.
  bool opened_ = false;
  bool after_name_ = false;
};

char Unescaped(char escaped) {
  switch (escaped) {
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return escaped;  // '"', '\\', '/'
  }
}

// Whether the string token `token` (quotes included, well-formed) decodes to `ascii`.
bool DecodesTo(std::string_view token, std::string_view ascii) {
  const std::string_view chars = token.substr(1, token.size() - 2);
  std::size_t matched = 0;
  for (std::size_t i = 0; i < chars.size();) {
    char c = chars[i];
    if (c != '\\') {
      ++i;
    } else if (chars[i + 1] == 'u') {
      const unsigned code = std::stoul(std::string(chars.substr(i + 2, 4)), nullptr, 16);
      if (code > 0x7F) return false;
      c = static_cast<char>(code);
      i += 6;
    } else {
      c = Unescaped(chars[i + 1]);
      i += 2;
    }
    // The size test comes first, so that a longer token does not read past the end of `ascii`.
    if (matched == ascii.size() || ascii[matched] != c) return false;
    ++matched;
  }
  return matched == ascii.size();
}

}  // namespace

std::optional<std::vector<Piece>> Pieces(std::string_view text) {
  std::vector<Piece> pieces;
  if (!Scan(text, [&](Token token, std::string_view bytes) { pieces.push_back({token, bytes}); })) {
    return std::nullopt;
  }
  return pieces;
}

bool IsJson(std::string_view text) {
  return Scan(text, [](Token, std::string_view) {});
}

bool IsObjectWithMember(std::string_view text, std::string_view name) {
  bool object = false;
  bool first = true;
  bool found = false;
  std::size_t depth = 0;
  const bool json = Scan(text, [&](Token token, std::string_view bytes) {
    if (first) object = token == Token::kBeginObject;
    first = false;
    if (token == Token::kBeginObject || token == Token::kBeginArray) ++depth;
    if (token == Token::kEndObject || token == Token::kEndArray) --depth;
    // Depth 1 is directly inside the outer container: in {"a":{"b":1}} the name "b" comes at depth
    // 2 and does not count.
    if (token == Token::kName && depth == 1 && !found) found = DecodesTo(bytes, name);
  });
  return json && object && found;
}

std::optional<std::string_view> MemberToken(std::string_view text,
                                            std::initializer_list<std::string_view> path) {
  if (path.size() == 0) return std::nullopt;
  const std::string_view* const names = path.begin();
  std::size_t depth = 0;
  std::size_t matched = 0;  // names matched so far; the object of the next one is open
  bool named = false;       // the token before was the next name
  bool decided = false;     // the first member of a name on the path was not what it leads to
  std::optional<std::string_view> token;
  const bool json = Scan(text, [&](Token kind, std::string_view bytes) {
    // Directly inside the object reached so far, depth is matched + 1. For the path a, b in
    // {"x":{"a":1},"a":{"b":2}} the first "a" is at depth 2 and is passed over; the second, at
    // depth 1, leads into its object, where "b" yields 2.
    const bool at_path = !decided && depth == matched + 1;
    if (named) {
      named = false;
      if (kind == Token::kValue && matched + 1 == path.size()) {
        token = bytes;
        decided = true;
      } else if (kind == Token::kBeginObject && matched + 1 < path.size()) {
        ++matched;
      } else {
        // A first member of the wrong kind settles the search, so for the path a, b
        // {"a":1,"a":{"b":2}} gives nothing.
        decided = true;
      }
    } else if (kind == Token::kName && at_path) {
      named = DecodesTo(bytes, names[matched]);
    } else if (kind == Token::kEndObject && at_path) {
      decided = true;  // the object the path led into ended without the next name
    }
    // Depth changes after the tests above, so an opening bracket is judged by the depth outside it
    // and a closing one by the depth inside.
    if (kind == Token::kBeginObject || kind == Token::kBeginArray) ++depth;
    if (kind == Token::kEndObject || kind == Token::kEndArray) --depth;
  });
  if (!json) return std::nullopt;
  return token;
}

std::string JsonView(std::string_view answer, NoteLanguage language) {
  Indenter indenter(MaxViewSize(answer.size()));
  if (!Scan(answer, indenter)) return NotJsonNote(language) + "\n" + std::string(answer);
  std::string indented;
  if (indenter.Finish(indented)) return indented;
  return TooLongNote(answer.size(), language) + "\n" + std::string(answer);
}

std::string NotJsonNote(NoteLanguage language) { return text::NotFormatNote("JSON", language); }

std::string TooLongNote(std::size_t answer_size, NoteLanguage language) {
  return text::TooLongNote("JSON", answer_size, language);
}

}  // namespace vkprobe::json
