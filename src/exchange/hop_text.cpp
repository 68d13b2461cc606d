/*
 * Turns a hop's raw bytes into text for the views. Bodies, status lines and header lines all pass
 * through TextEscapingControls, so control characters from a server show up as escapes instead of
 * acting on the view.
 */
#include "exchange/hop_text.h"

#include <string>

#include "http/header_line.h"
#include "request/answer_view.h"
#include "request/service_error.h"
#include "text/bytes.h"
#include "text/text.h"
#include "ui/qt_text.h"

namespace vkprobe::exchange {

std::string TextEscapingControls(std::string_view bytes) {
  // Control characters are single bytes in UTF-8, never parts of a longer character.
  const std::string decoded = text::Utf8ToAnsiShowingBadBytes(bytes);
  std::string shown;
  shown.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const char c = decoded[i];
    // Only a CR right before an LF is dropped, so "a\r\nb" becomes "a\nb"; a lone CR, also one at
    // the very end, is escaped below.
    if (c == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') continue;
    if (text::IsControlByte(c) && c != '\n' && c != '\t') {
      text::AppendEscapedByte(shown, static_cast<unsigned char>(c));
    } else {
      shown += c;
    }
  }
  return shown;
}

QString BytesAsText(std::string_view bytes) { return ui::ToQString(TextEscapingControls(bytes)); }

std::string BodyAsText(const http::Hop& hop) {
  std::string view =
      TextEscapingControls(request::AnswerView(hop.body, request::ContentTypeOf(hop)));
  // The note needs a final answer block with status 200; without one the plain view is returned.
  const http::AnswerHead* final_block = hop.Final();
  if (final_block == nullptr || final_block->status != 200) return view;
  const auto error = request::ServiceErrorOf(hop.body);
  if (!error) return view;
  const std::string hint = request::ServiceErrorHint(*error);
  std::string note = "[ошибка API";
  if (!error->code.empty()) note += " " + error->code;
  if (!hint.empty()) note += ": " + hint;
  // The note is escaped too, since the code in it comes from the answer. With code "5" and no hint
  // it reads "[ошибка API 5]" on a line above the body.
  return TextEscapingControls(note + "]\n") + view;
}

QString AnswerHeadText(const http::Hop& hop) {
  QString text;
  for (const http::AnswerHead& block : hop.blocks) {
    text += BytesAsText(block.status_line) + u'\n';
    for (const http::Header& header : block.headers) {
      text += BytesAsText(http::HeaderLine(header)) + u'\n';
    }
    text += u'\n';
  }
  return text;
}

// With the secret in slot 3, parts 0 to 3 are "user_id", "строка 1", "строка 2" and "секрет".
std::string DigestPartName(const request::Signature& signature, std::size_t part) {
  if (part == 0) return "user_id";
  if (part == signature.SecretSlot()) return "секрет";
  return "строка " + std::to_string(part);
}

}  // namespace vkprobe::exchange
