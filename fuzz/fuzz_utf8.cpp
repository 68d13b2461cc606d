// UTF-8 answers converted to 8-bit text. ICU is the judge: it turns every ill-formed part
// into one U+FFFD just as the conversion promises, so both must give the same characters; the
// result is well-formed UTF-8, well-formed input comes back unchanged, and the result survives
// the trip through UTF-16 and back. A text cut where CharBoundary says converts as the whole.
#include <unicode/ustring.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/text.h"

namespace {

// UTF-16 as ICU decodes `bytes`, with U+FFFD in place of each ill-formed part; false in
// `well_formed` when it met one.
std::u16string IcuUtf16(std::string_view bytes, bool& well_formed) {
  std::u16string out(bytes.size(), u'\0');
  int32_t length = 0;
  int32_t substitutions = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                       &length, bytes.data(), static_cast<int32_t>(bytes.size()), 0xFFFD,
                       &substitutions, &status);
  if (U_FAILURE(status)) std::abort();
  out.resize(static_cast<std::size_t>(length));
  well_formed = substitutions == 0;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  bool input_well_formed = false;
  std::u16string expected = IcuUtf16(input, input_well_formed);
  if (vkprobe::text::AnsiToUtf16(input) != expected) std::abort();

  std::string text = vkprobe::text::Utf8ToAnsi(input);
  bool text_well_formed = false;
  if (IcuUtf16(text, text_well_formed) != expected || !text_well_formed) std::abort();
  if (input_well_formed && text != input) std::abort();
  if (vkprobe::text::Utf16ToAnsi(vkprobe::text::AnsiToUtf16(text)) != text) std::abort();

  if (size > 0) {
    const std::size_t cut = vkprobe::text::CharBoundary(input, data[0] % size);
    if (cut < data[0] % size || cut > data[0] % size + 3) std::abort();
    if (vkprobe::text::AnsiToUtf16(input.substr(0, cut)) +
            vkprobe::text::AnsiToUtf16(input.substr(cut)) !=
        expected) {
      std::abort();
    }
  }
  return 0;
}
