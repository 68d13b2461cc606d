#include "exchange/text_find.h"

#include <algorithm>

#include "exchange/text_rows.h"
#include "text/text.h"

namespace vkprobe::exchange {

namespace {

// Matches are searched for in pieces of the text, each converted on its own.
constexpr std::size_t kFindPiece = std::size_t{1} << 20;

}  // namespace

QString Utf16Text(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  auto* begin = reinterpret_cast<char16_t*>(text.data());
  text.truncate(static_cast<qsizetype>(text::AnsiToUtf16(bytes, begin) - begin));
  return text;
}

std::vector<TextSpan> FindText(std::string_view text, const QString& needle) {
  std::vector<TextSpan> found;
  if (needle.isEmpty()) return found;
  // A match never holds a line feed, which the find field cannot take; in a long line the
  // pieces overlap by the most bytes a match can take.
  const std::size_t overlap = 4 * static_cast<std::size_t>(needle.size());
  std::size_t taken = 0;  // where the last match ended
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = text.size();
    if (text.size() - begin > kFindPiece) {
      const std::size_t feed = text.rfind('\n', begin + kFindPiece);
      end = feed != std::string_view::npos && feed > begin
                ? feed + 1
                : text::CharBoundary(text, begin + kFindPiece);
    }
    const std::size_t reach = text::CharBoundary(text, std::min(text.size(), end + overlap));
    const std::string_view piece = text.substr(begin, reach - begin);
    const QString shown = Utf16Text(piece);
    // Units and bytes walked together, forward only.
    std::size_t unit = 0;
    std::size_t byte = 0;
    const auto byte_of = [&](std::size_t target) {
      byte += ByteOfUnit(piece.substr(byte), target - unit);
      unit = target;
      return begin + byte;
    };
    for (qsizetype at = shown.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = shown.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
      const std::size_t from = byte_of(static_cast<std::size_t>(at));
      if (from >= end) break;
      if (from < taken) continue;
      const std::size_t saved_unit = unit;
      const std::size_t saved_byte = byte;
      const std::size_t to = byte_of(static_cast<std::size_t>(at + needle.size()));
      unit = saved_unit;
      byte = saved_byte;
      found.push_back({from, to});
      taken = to;
    }
    begin = end;
  }
  return found;
}

}  // namespace vkprobe::exchange
