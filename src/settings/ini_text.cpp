#include "settings/ini_text.h"

#include "text/bytes.h"
#include "text/text.h"

namespace vkprobe::settings {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char32_t kMaxCodeUnit = 0xFFFF;

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return s;
}

bool IsRootGroup(std::u16string_view name) {
  constexpr std::u16string_view kGeneral = u"general";
  if (name.size() != kGeneral.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i] >= u'A' && name[i] <= u'Z' ? name[i] - u'A' + u'a' : name[i];
    if (c != kGeneral[i]) return false;
  }
  return true;
}

int DigitValue(char16_t c, int base) {
  const int value = c < 0x80 ? text::HexValue(static_cast<char>(c)) : -1;
  return value < base ? value : -1;
}

char16_t SimpleEscape(char16_t c) {
  switch (c) {
    case u'a':
      return u'\a';
    case u'b':
      return u'\b';
    case u'f':
      return u'\f';
    case u'n':
      return u'\n';
    case u'r':
      return u'\r';
    case u't':
      return u'\t';
    case u'v':
      return u'\v';
    case u'\'':
    case u'"':
    case u'\\':
    case u'?':
      return c;
    default:
      // 0 means no simple escape; none of those above stands for NUL, and \0 is read as octal.
      return 0;
  }
}

// The escape whose backslash is at `at`: appends what it stands for to `out` and returns the
// index of its last character.
size_t Unescape(std::u16string_view value, size_t at, std::u16string& out) {
  const size_t next = at + 1;
  if (next == value.size()) return at;
  if (const char16_t c = SimpleEscape(value[next])) {
    out += c;
    return next;
  }
  const bool hex = value[next] == u'x';
  const int base = hex ? 16 : 8;
  size_t end = hex ? next + 1 : next;
  char32_t unit = 0;
  for (; end < value.size() && DigitValue(value[end], base) >= 0; ++end) {
    // Growth stops past 0xFFFF so that the number cannot wrap, yet the remaining digits are still
    // consumed; such an escape then adds nothing.
    if (unit <= kMaxCodeUnit) unit = unit * base + DigitValue(value[end], base);
  }
  const bool has_digits = end > (hex ? next + 1 : next);
  if (has_digits && unit <= kMaxCodeUnit) out += static_cast<char16_t>(unit);
  // \x41 adds "A" and ends at the "1"; \q has no digits, so the "q" is passed over with its
  // backslash.
  return has_digits ? end - 1 : next;
}

std::u16string ParseValue(std::u16string_view value) {
  std::u16string text, item;
  size_t kept = 0;  // the item's length without its trailing unquoted spaces
  bool quoted = false;
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    if (c == u'"') {
      quoted = !quoted;
    } else if (c == u'\\') {
      i = Unescape(value, i, item);
    } else if (!quoted && c == u';') {
      break;
    } else if (!quoted && c == u',') {
      text += item.substr(0, kept) + u',';
      item.clear();
    } else if (!quoted && c == u' ') {
      // The continue below skips the update of kept, so these spaces count only if something
      // follows: in "a b  , c" the first item is cut to "a b" and the result is "a b,c".
      if (!item.empty()) item += c;
      continue;
    } else {
      item += c;
    }
    kept = item.size();
  }
  text += item.substr(0, kept);
  if (text.starts_with(u"@@")) text.erase(0, 1);
  return text;
}

}  // namespace

std::map<std::string, std::string> ReadRootGroup(std::string_view ini_text) {
  std::u16string whole = text::AnsiToUtf16(ini_text);
  if (!whole.empty() && whole.front() == kByteOrderMark) whole.erase(0, 1);
  std::map<std::string, std::string> keys;
  bool in_root = true;
  const std::u16string_view rest_of_text = whole;
  size_t start = 0;
  while (start <= rest_of_text.size()) {
    // A "\r\n" pair yields an empty line in between, which is skipped.
    size_t end = rest_of_text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = rest_of_text.size();
    const std::u16string_view line = Trim(rest_of_text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      const size_t close = line.find(u']');
      // A "[" line without "]" ends the root group, so the keys after it are dropped until a
      // [General] line.
      in_root = close != std::u16string_view::npos && IsRootGroup(Trim(line.substr(1, close - 1)));
      continue;
    }
    const size_t equals = line.find(u'=');
    if (!in_root || equals == std::u16string_view::npos) continue;
    keys[text::Utf16ToAnsi(Trim(line.substr(0, equals)))] =
        text::Utf16ToAnsi(ParseValue(line.substr(equals + 1)));
  }
  return keys;
}

}  // namespace vkprobe::settings
