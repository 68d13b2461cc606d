/*
 * Splits a text into display rows and converts between row numbers, byte offsets and UTF-16 units.
 * The constructor walks the text once and saves the start of one row in each group of kGroup.
 * Lookups go to the nearest saved start at or before the target and step forward with After, which
 * rebuilds rows through Make. The text is not copied, so a lookup reads the caller's bytes again.
 */
#include "exchange/text_rows.h"

#include <algorithm>
#include <cstring>

#include "text/text.h"

namespace vkprobe::exchange {

std::size_t UnitsOf(std::string_view bytes) {
  // Every byte but a continuation starts a character; one of four bytes takes two units.
  std::size_t units = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // The euro sign, E2 82 AC, adds 1+0+0; a character led by F0 adds 2 and its three continuation
    // bytes nothing.
    units += static_cast<std::size_t>((b & 0xC0) != 0x80) + static_cast<std::size_t>(b >= 0xF0);
  }
  return units;
}

std::size_t ByteOfUnit(std::string_view bytes, std::size_t unit) {
  std::size_t at = 0;
  std::size_t units = 0;
  while (at < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[at]);
    const std::size_t width = b >= 0xF0 ? 2 : 1;
    // Stops before a character that would pass the target: unit 2 of an "a" followed by a
    // four-byte character gives byte 1, that character's start. A unit past the end gives the
    // size.
    if (units + width > unit) break;
    units += width;
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    at = std::min(bytes.size(), at + length);
  }
  return at;
}

TextRows::TextRows(std::string_view text) : text_(text) {
  std::size_t begin = 0;
  std::size_t unit = 0;
  std::size_t index = 0;
  for (;; ++index) {
    if (index % kGroup == 0) groups_.push_back({begin, unit});
    // An empty line, the most common row of a text of many lines, without a call.
    if (begin < text_.size() && text_[begin] == '\n') {
      ++begin;
      ++unit;
      continue;
    }
    const Row row = Make(index, begin, unit);
    unit += UnitsOf(text_.substr(begin, row.next - begin));
    // Only a row without a line feed has end equal to next, so "a\n" gets a second, empty row, and
    // an empty text still has one row.
    if (row.next == text_.size() && row.end == row.next) break;
    begin = row.next;
  }
  count_ = index + 1;
  units_ = unit;
}

TextRows::Row TextRows::Make(std::size_t index, std::size_t begin, std::size_t unit) const {
  // An empty line, the most common row of a text of many lines, at no cost.
  if (begin < text_.size() && text_[begin] == '\n') return {index, begin, begin, begin + 1, unit};
  // A line of exactly kRowBytes is one row, its line feed one byte further.
  const std::size_t room = std::min(kRowBytes, text_.size() - begin);
  const auto* feed = static_cast<const char*>(
      std::memchr(text_.data() + begin, '\n', std::min(kRowBytes + 1, text_.size() - begin)));
  if (feed != nullptr) {
    const auto end = static_cast<std::size_t>(feed - text_.data());
    return {index, begin, end, end + 1, unit};
  }
  const std::size_t end = text::CharBoundary(text_, begin + room);
  return {index, begin, end, end, unit};
}

TextRows::Row TextRows::After(const Row& row) const {
  // A row of a single byte is a line feed or an ASCII character, one unit either way.
  const std::size_t units =
      row.next == row.begin + 1 ? 1 : UnitsOf(text_.substr(row.begin, row.next - row.begin));
  return Make(row.index + 1, row.next, row.unit + units);
}

TextRows::Row TextRows::At(std::size_t index) const {
  // Row 130 is reached from group 2, which starts at row 128, in two steps; `index` must be below
  // Count().
  const Group& group = groups_[index / kGroup];
  Row row = Make(index / kGroup * kGroup, group.begin, group.unit);
  while (row.index < index) row = After(row);
  return row;
}

TextRows::Row TextRows::RowOf(std::size_t at) const {
  const auto group = std::upper_bound(groups_.begin(), groups_.end(), at,
                                      [](std::size_t a, const Group& g) { return a < g.begin; });
  // The first group starts at byte 0, so upper_bound never returns the beginning and the
  // subtraction cannot wrap.
  const auto g = static_cast<std::size_t>(group - groups_.begin()) - 1;
  Row row = Make(g * kGroup, groups_[g].begin, groups_[g].unit);
  while (!Last(row) && row.next <= at) row = After(row);
  return row;
}

std::size_t TextRows::UnitOf(std::size_t at) const {
  const Row row = RowOf(at);
  return row.unit + UnitsOf(text_.substr(row.begin, at - row.begin));
}

std::size_t TextRows::ByteOf(std::size_t unit) const {
  const auto group = std::upper_bound(groups_.begin(), groups_.end(), unit,
                                      [](std::size_t u, const Group& g) { return u < g.unit; });
  const auto g = static_cast<std::size_t>(group - groups_.begin()) - 1;
  // Rows start on character boundaries, so a surrogate pair never spans two of them and the search
  // can finish inside one row.
  Row row = Make(g * kGroup, groups_[g].begin, groups_[g].unit);
  while (!Last(row) && After(row).unit <= unit) row = After(row);
  return row.begin + ByteOfUnit(text_.substr(row.begin, row.next - row.begin), unit - row.unit);
}

}  // namespace vkprobe::exchange
