// The rows a long text is shown in: its lines, each cut at a character boundary into pieces
// of about kRowBytes, so that no row costs more than a few thousand characters to lay out.
// Built in one pass over the text; one entry is kept for every kGroup rows and the rows between
// are found again from there, so that a text of many short lines costs little besides itself.
// Positions are byte offsets into the text; "units" count its UTF-16 code units, as the
// toolkit counts characters.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vkprobe::exchange {

class TextRows {
 public:
  static constexpr std::size_t kRowBytes = 4096;
  static constexpr std::size_t kGroup = 64;

  struct Row {
    std::size_t index;
    std::size_t begin;
    std::size_t end;   // before its line feed, if it has one
    std::size_t next;  // where the next row begins; the text's size after the last
    std::size_t unit;  // units before `begin`
  };

  // `text` must be valid UTF-8 and stay where it is while the rows are used.
  explicit TextRows(std::string_view text = {});

  std::size_t Count() const { return count_; }
  std::size_t UnitCount() const { return units_; }
  Row At(std::size_t index) const;
  // The row after `row`, which must not be the last.
  Row After(const Row& row) const;
  bool Last(const Row& row) const { return row.index + 1 == count_; }
  // The row a caret at `at` is in: at a cut it is the start of the next row.
  Row RowOf(std::size_t at) const;
  std::size_t UnitOf(std::size_t at) const;
  // The byte offset of unit `unit`; inside a surrogate pair, that of its character.
  std::size_t ByteOf(std::size_t unit) const;

 private:
  struct Group {
    std::size_t begin;
    std::size_t unit;
  };
  Row Make(std::size_t index, std::size_t begin, std::size_t unit) const;

  std::string_view text_;
  std::vector<Group> groups_;
  std::size_t count_ = 0;
  std::size_t units_ = 0;
};

// UTF-16 units of valid UTF-8 `bytes`.
std::size_t UnitsOf(std::string_view bytes);
// The byte offset in `bytes` of unit `unit`, as TextRows::ByteOf.
std::size_t ByteOfUnit(std::string_view bytes, std::size_t unit);

}  // namespace vkprobe::exchange
