// The JSON view. Its output is JSON exactly when the input is, and nlohmann's parser judges
// which inputs are; the input and the output are the same bytes once the whitespace outside
// strings is gone; the view stays within its size bound, and falls back to the answer as
// received only when the indented text would really pass it; a view viewed again is itself.
// An input that starts with 0x01 is the rest nested 4,096 arrays deep (far past the indentation
// cap), and the start checks depth 10^6 once.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "json/json_view.h"

namespace {

constexpr std::size_t kDeep = std::size_t{1} << 12;
constexpr std::size_t kMillion = 1'000'000;
// No token grows by more than this in the indented text: its own line, the indentation at the
// cap, a comma or ": " and the final line feed.
constexpr std::size_t kMaxGrowthPerByte =
    4 + vkprobe::json::kIndentWidth * vkprobe::json::kMaxIndentLevels;

void Check(bool ok) {
  if (!ok) std::abort();
}

// `text` without the JSON whitespace outside its strings.
std::string Squeezed(std::string_view text) {
  std::string out;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      continue;
    } else if (c == '"') {
      in_string = true;
    }
    out += c;
  }
  return out;
}

// nlohmann skips a byte-order mark, ends the input at a NUL, refuses an escaped unpaired
// surrogate and refuses a number beyond double's range (which RFC 8259's grammar allows);
// where any of them may be, it is no judge.
bool NlohmannJudges(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos) return false;
  std::size_t digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits > 300) return false;
    if ((c == 'e' || c == 'E') && ((next >= '0' && next <= '9') || next == '+' || next == '-')) {
      return false;
    }
    if (c == '\\' && next == 'u' && i + 2 < text.size() &&
        (text[i + 2] == 'd' || text[i + 2] == 'D')) {
      return false;
    }
  }
  return true;
}

void CheckView(std::string_view input) {
  using namespace vkprobe::json;
  const bool json = IsJson(input);
  if (NlohmannJudges(input)) Check(nlohmann::json::accept(input) == json);
  const std::string view = JsonView(input);
  if (!json) {
    Check(view == NotJsonNote() + "\n" + std::string(input));
    return;
  }
  const std::string received = TooLongNote(input.size()) + "\n" + std::string(input);
  // The same JSON with room enough after it: always indented, and the same text.
  const std::string roomy =
      std::string(input) + std::string(input.size() * kMaxGrowthPerByte / kMaxGrowth, ' ');
  const std::string indented = JsonView(roomy);
  Check(IsJson(indented) && indented.ends_with('\n'));
  Check(Squeezed(indented) == Squeezed(input));
  Check(JsonView(indented) == indented);
  if (view == received) {
    Check(indented.size() > MaxViewSize(input.size()));
  } else {
    Check(view == indented && view.size() <= MaxViewSize(input.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vkprobe::json;
  const std::string nested = std::string(kMillion, '[') + std::string(kMillion, ']');
  Check(JsonView(nested) == TooLongNote(nested.size()) + "\n" + nested);
  const std::string open(kMillion, '{');
  Check(JsonView(open) == NotJsonNote() + "\n" + open);
  std::string objects;
  for (std::size_t i = 0; i < kMillion; ++i) objects += "{\"error\":";
  objects += "1" + std::string(kMillion, '}');
  Check(IsObjectWithMember(objects, "error"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.starts_with('\x01')) {
    input.remove_prefix(1);
    CheckView(std::string(kDeep, '[') + std::string(input) + std::string(kDeep, ']'));
  } else {
    CheckView(input);
  }
  return 0;
}
