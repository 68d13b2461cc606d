#include "text/text.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "text/bytes.h"
#include "text/utf8.h"

namespace vkprobe::text {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

char32_t DecodeOrReplace(std::string_view s, size_t& i) {
  const char32_t cp = DecodeUtf8(s, i);
  return cp == kIllFormed ? kReplacement : cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsContinuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// Whether the eight bytes at `p` are all ASCII.
bool AllAscii(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080U) == 0;
}

// Where the well-formed run of `s` from `i` ends: at the first ill-formed part, or the end.
size_t WellFormedEnd(std::string_view s, size_t i) {
  while (i < s.size()) {
    while (i + 8 <= s.size() && AllAscii(s.data() + i)) i += 8;
    if (i == s.size()) break;
    size_t next = i;
    if (DecodeUtf8(s, next) == kIllFormed) return i;
    i = next;
  }
  return s.size();
}

// Asks the kernel to back the whole 2 MiB pages of a buffer of many MiB with huge pages, which
// saves most of the page faults on its first touch; where it does not allow that, nothing
// changes.
void AdviseHugePages(char* data, size_t size) {
  constexpr size_t kHuge = size_t{2} << 20;
  if (size < 4 * kHuge) return;
  const size_t misaligned = reinterpret_cast<uintptr_t>(data) % kHuge;
  const size_t skip = misaligned == 0 ? 0 : kHuge - misaligned;
  madvise(data + skip, (size - skip) / kHuge * kHuge, MADV_HUGEPAGE);
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

int Pos(std::string_view pattern, std::string_view text) {
  // find() would report an empty pattern at offset 0, which would come out as position 1.
  if (pattern.empty() || text.empty() || pattern.size() > text.size()) return 0;
  const size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string Copy(std::string_view text, int start, int count) {
  if (start < 1) start = 1;
  const size_t from = static_cast<size_t>(start) - 1;
  // Both tests come before substr: a negative count would turn into a huge size_t and take the
  // whole rest, and a start beyond the end would throw.
  if (count < 0 || from >= text.size()) return {};
  return std::string(text.substr(from, static_cast<size_t>(count)));
}

std::string Utf16ToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

char16_t* AnsiToUtf16(std::string_view text, char16_t* out) {
  const char* bytes = text.data();
  for (size_t i = 0; i < text.size();) {
    // ASCII, the most of any answer, eight bytes at a time.
    while (i + 8 <= text.size() && AllAscii(bytes + i)) {
      for (size_t k = 0; k < 8; ++k) out[k] = static_cast<char16_t>(bytes[i + k]);
      out += 8;
      i += 8;
    }
    if (i == text.size()) break;
    // Runs of two- or three-byte characters without the general rule: Cyrillic, U+FFFD.
    const auto* at = reinterpret_cast<const uint8_t*>(bytes) + i;
    const auto* const end = reinterpret_cast<const uint8_t*>(bytes) + text.size();
    while (end - at >= 2 && at[0] >= 0xC2 && at[0] <= 0xDF && (at[1] & 0xC0) == 0x80) {
      *out++ = static_cast<char16_t>(((at[0] & 0x1F) << 6) | (at[1] & 0x3F));
      at += 2;
    }
    while (end - at >= 3 && at[0] >= 0xE1 && at[0] <= 0xEF && at[0] != 0xED &&
           (at[1] & 0xC0) == 0x80 && (at[2] & 0xC0) == 0x80) {
      *out++ =
          static_cast<char16_t>(((at[0] & 0x0F) << 12) | ((at[1] & 0x3F) << 6) | (at[2] & 0x3F));
      at += 3;
    }
    if (at != reinterpret_cast<const uint8_t*>(bytes) + i) {
      i = static_cast<size_t>(at - reinterpret_cast<const uint8_t*>(bytes));
      continue;
    }
    char32_t cp = DecodeOrReplace(text, i);
    if (cp < 0x10000) {
      *out++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  return out;
}

std::u16string AnsiToUtf16(std::string_view text) {
  std::u16string out(text.size(), u'\0');
  out.resize(static_cast<size_t>(AnsiToUtf16(text, out.data()) - out.data()));
  return out;
}

size_t CharBoundary(std::string_view text, size_t at) {
  // A byte that cannot continue a sequence starts a new part, and so does any byte after three
  // continuation bytes, since no sequence is longer than four.
  for (; at < text.size(); ++at) {
    size_t continuations = 0;
    while (continuations < 3 && continuations < at &&
           IsContinuation(text[at - 1 - continuations])) {
      ++continuations;
    }
    if (!IsContinuation(text[at]) || continuations == 3 || continuations == at) return at;
  }
  return text.size();
}

std::string Utf8ToAnsi(std::string_view text) {
  static constexpr char kReplacementBytes[] = "\xEF\xBF\xBD";
  size_t end = WellFormedEnd(text, 0);
  std::string out;
  // Each byte past the first ill-formed part may become the three bytes of U+FFFD.
  out.reserve(end + 3 * (text.size() - end));
  AdviseHugePages(out.data(), out.capacity());
  // Well-formed runs go over whole; the ill-formed parts between them, each as U+FFFD.
  for (size_t i = 0;;) {
    out.append(text.data() + i, end - i);
    i = end;
    if (i == text.size()) return out;
    size_t parts = 0;
    for (size_t next = i; next < text.size(); i = next) {
      // A byte that can start no character is an ill-formed part alone.
      const auto byte = static_cast<uint8_t>(text[next]);
      if (byte >= 0xF5 || (byte >= 0x80 && byte < 0xC2)) {
        ++next;
      } else if (DecodeUtf8(text, next) != kIllFormed) {
        break;
      }
      ++parts;
    }
    const size_t at = out.size();
    out.resize(at + 3 * parts);
    for (size_t k = 0; k < parts; ++k) std::memcpy(out.data() + at + 3 * k, kReplacementBytes, 3);
    end = WellFormedEnd(text, i);
  }
}

bool IsUtf8(std::string_view text) { return WellFormedEnd(text, 0) == text.size(); }

std::string Utf8ToAnsiShowingBadBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t from = i;
    const char32_t cp = DecodeUtf8(text, i);
    if (cp != kIllFormed) {
      AppendUtf8(out, cp);
      continue;
    }
    for (size_t k = from; k < i; ++k) AppendEscapedByte(out, static_cast<uint8_t>(text[k]));
  }
  return out;
}

}  // namespace vkprobe::text
