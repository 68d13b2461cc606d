// 8-bit texts and their helpers.
//
// Every text the program handles is a byte string (std::string) in the program's 8-bit
// code page. On Linux that code page is UTF-8 whatever the locale says (Qt 6 makes the
// same choice for local 8-bit text on Unix); this module is the one place that knows it,
// and the only one that converts characters. Positions are 1-based, as every cut counts them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vkprobe::text {

// 1-based position of the first occurrence of `pattern` in `text`, bytes compared exactly;
// 0 when it does not occur, when either text is empty, or when the pattern is longer.
int Pos(std::string_view pattern, std::string_view text);

// `count` bytes of `text` from the 1-based `start`: a start below 1 counts as 1, a start
// past the end or a negative count gives the empty text, a count past the end is cut.
std::string Copy(std::string_view text, int start, int count);

// UTF-16 to 8-bit text; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToAnsi(std::u16string_view text);

// UTF-8 bytes (an answer from the service) to 8-bit text. Every invalid or cut-short
// sequence becomes one U+FFFD per maximal ill-formed part, so a stray byte costs one
// character and never the whole text. A byte-order mark stays a character.
std::string Utf8ToAnsi(std::string_view text);

// The same for showing bytes as they came: every byte of an ill-formed part is written as
// "\xNN" (upper-case hexadecimal) in place of U+FFFD, so that none is lost from view.
std::string Utf8ToAnsiShowingBadBytes(std::string_view text);

// 8-bit text to UTF-16, for handing to the toolkit; invalid bytes become U+FFFD.
std::u16string AnsiToUtf16(std::string_view text);

// The same written to `out`, which has room for text.size() units (the most it can take);
// returns the end of what it wrote.
char16_t* AnsiToUtf16(std::string_view text, char16_t* out);

// Whether all of `text` is well-formed UTF-8 (text/utf8.h says what that is), as JSON and
// XML take it.
bool IsUtf8(std::string_view text);

// The first position at or after `at` where `text` can be cut so that its two parts convert
// to what the whole converts to: never inside a character or an ill-formed part.
std::size_t CharBoundary(std::string_view text, std::size_t at);

}  // namespace vkprobe::text
