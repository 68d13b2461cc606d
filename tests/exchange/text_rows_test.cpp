// The rows of a text against a reference written from their rule: a row per line, a line
// longer than kRowBytes cut into pieces at the first character boundary from kRowBytes on; and
// the units before each position counted by the toolkit's own UTF-8 decoder.
#include <gtest/gtest.h>
#include <QString>
#include <random>
#include <string>
#include <vector>

#include "exchange/text_rows.h"

namespace vkprobe::exchange {
namespace {

constexpr std::size_t kRow = TextRows::kRowBytes;

struct Expected {
  std::size_t begin;
  std::size_t end;
};

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::vector<Expected> ReferenceRows(const std::string& text) {
  std::vector<Expected> rows;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = begin;
    while (end < text.size() && text[end] != '\n' && end - begin < kRow) ++end;
    while (end < text.size() && text[end] != '\n' && Continues(text[end])) ++end;
    rows.push_back({begin, end});
    if (end == text.size()) return rows;
    begin = text[end] == '\n' ? end + 1 : end;
  }
}

// The units before each character boundary of `text`, -1 inside a character.
std::vector<long> ReferenceUnits(const std::string& text) {
  std::vector<long> units(text.size() + 1, -1);
  long count = 0;
  for (std::size_t at = 0;;) {
    units[at] = count;
    if (at == text.size()) return units;
    std::size_t next = at + 1;
    while (next < text.size() && Continues(text[next])) ++next;
    count += QString::fromUtf8(text.data() + at, static_cast<qsizetype>(next - at)).size();
    at = next;
  }
}

std::string RandomText(std::mt19937& random, std::size_t size) {
  // ASCII, Cyrillic (2 bytes), CJK (3), an emoji (4, two units), line feeds now and then.
  static const std::vector<std::string> kPieces = {"a", "Z", " ", "\t", "я", "中", "😀", "\n"};
  std::vector<int> weights = {40, 10, 10, 2, 15, 10, 5, 1};
  std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
  std::string text;
  while (text.size() < size) text += kPieces[pick(random)];
  return text;
}

void ExpectRowsOf(const std::string& text, bool every_position) {
  const TextRows rows(text);
  const std::vector<Expected> expected = ReferenceRows(text);
  const std::vector<long> units = ReferenceUnits(text);
  ASSERT_EQ(rows.Count(), expected.size());
  EXPECT_EQ(rows.UnitCount(), units.back());
  TextRows::Row row = rows.At(0);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i > 0) row = rows.After(row);
    ASSERT_EQ(row.index, i);
    ASSERT_EQ(row.begin, expected[i].begin) << "row " << i;
    ASSERT_EQ(row.end, expected[i].end) << "row " << i;
    ASSERT_EQ(row.unit, units[row.begin]) << "row " << i;
    if (i % 7 == 0) {
      ASSERT_EQ(rows.At(i).begin, row.begin);
    }
    ASSERT_EQ(rows.Last(row), i + 1 == expected.size());
  }
  if (!every_position) return;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (units[at] < 0) continue;
    const auto unit = static_cast<std::size_t>(units[at]);
    ASSERT_EQ(rows.UnitOf(at), unit) << "at " << at;
    ASSERT_EQ(rows.ByteOf(unit), at) << "unit " << unit;
    // A caret at a cut starts the next row; one before a line feed ends its row.
    const TextRows::Row holder = rows.RowOf(at);
    ASSERT_LE(holder.begin, at);
    ASSERT_TRUE(at < holder.next || rows.Last(holder)) << "at " << at;
  }
}

TEST(TextRowsTest, RowsAndUnitsOfShapes) {
  const std::string emoji = "😀";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one line feed", "\n"},
      {"line feeds only", std::string(300, '\n')},
      {"ends in a line feed", "ab\ncd\n"},
      {"a line of exactly a row", std::string(kRow, 'x') + "\ny"},
      {"a line one byte longer", std::string(kRow + 1, 'x')},
      {"a character across the cut", std::string(kRow - 2, 'x') + emoji + emoji},
      {"a long line of two-byte characters",
       [] {
         std::string text;
         for (int i = 0; i < 5000; ++i) text += "я";
         return text;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRowsOf(c.text, true);
  }
}

TEST(TextRowsTest, RowsAndUnitsOfRandomTexts) {
  std::mt19937 random(25);
  for (const std::size_t size : {10, 300, 3000}) {
    for (int i = 0; i < 20; ++i) ExpectRowsOf(RandomText(random, size), true);
  }
  // Many groups of rows, with long and short lines.
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    text += RandomText(random, static_cast<std::size_t>(random() % 9000));
    text += '\n';
  }
  ExpectRowsOf(text, false);
  const TextRows rows(text);
  const std::vector<long> units = ReferenceUnits(text);
  for (int i = 0; i < 2000; ++i) {
    std::size_t at = random() % (text.size() + 1);
    while (units[at] < 0) ++at;
    const auto unit = static_cast<std::size_t>(units[at]);
    ASSERT_EQ(rows.UnitOf(at), unit);
    ASSERT_EQ(rows.ByteOf(unit), at);
  }
}

}  // namespace
}  // namespace vkprobe::exchange
