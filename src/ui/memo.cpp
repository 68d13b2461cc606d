#include "ui/memo.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "ui/box_frame.h"

namespace vkprobe::ui {
namespace {

// The box lays out and keeps only the blocks it shows, but lays out a whole block at once and
// keeps a record of about a hundred bytes per block. So short lines share a block, joined by
// line separators, up to these sizes...
constexpr size_t kGroupChars = 1 << 14;
constexpr size_t kGroupLines = 1 << 10;
// ...and a longer line goes into blocks of at most this many characters, which the box lays
// out in a few hundredths of a second. Where such a block ends the line goes on in the next
// block: a break that the text does not have, which the box's text and copies leave out.
constexpr size_t kPieceChars = 1 << 16;
// A line is cut after the last space or comma this close to the end of a piece, so that the
// cut falls where a wrap could.
constexpr size_t kCutSearch = 1 << 10;
// The wrap at word boundaries looks for the end of the word on every line it lays out, so a
// word this long takes time that grows with its square; text with such a word wraps anywhere.
constexpr size_t kLongestWord = 1 << 10;
// Characters converted to 8-bit text at a time, so a long text is never held twice over.
constexpr qsizetype kConvertChars = 1 << 16;

size_t LongestWord(std::u16string_view text) {
  size_t longest = 0;
  size_t word = 0;
  for (const char16_t c : text) {
    word = QChar::isSpace(c) ? 0 : word + 1;
    longest = std::max(longest, word);
  }
  return longest;
}

// Where to cut `line`, longer than `limit`, at or before `limit`: never between the two
// halves of a surrogate pair.
size_t Cut(std::u16string_view line, size_t limit) {
  for (size_t i = limit; i > 1 && i + kCutSearch > limit; --i) {
    if (line[i - 1] == u' ' || line[i - 1] == u',') return i;
  }
  return QChar::isHighSurrogate(line[limit - 1]) ? limit - 1 : limit;
}

// Where the box's text reads the document otherwise than the document shows it, in order: the
// cuts, blocks that end inside a line, and the answer's own line separators, which are
// characters of the text, unlike those that join lines in a block.
struct Marks {
  std::vector<int> cuts;
  std::vector<int> own_separators;
};

// `text`, whose CR, LF and CR LF start new lines, as the document's text: LF where a block
// ends, a line separator where a line ends inside a block.
QString InBlocks(std::u16string_view text, Marks& marks) {
  QString blocks;
  const size_t cuts = text.size() / kPieceChars + 1;
  blocks.reserve(static_cast<qsizetype>(text.size()) + static_cast<qsizetype>(cuts));
  const auto append = [&](std::u16string_view part) {
    for (size_t i = part.find(u'\u2028'); i != std::u16string_view::npos;
         i = part.find(u'\u2028', i + 1)) {
      marks.own_separators.push_back(static_cast<int>(blocks.size() + static_cast<qsizetype>(i)));
    }
    blocks.append(QStringView(part.data(), static_cast<qsizetype>(part.size())));
  };
  size_t block_chars = 0;
  size_t block_lines = 0;
  size_t start = 0;
  while (true) {
    const size_t end = std::min(text.find_first_of(u"\r\n", start), text.size());
    std::u16string_view line = text.substr(start, end - start);
    if (start > 0) {
      if (block_chars + 1 + line.size() <= kGroupChars && block_lines + 1 < kGroupLines) {
        blocks += QChar::LineSeparator;
        ++block_chars;
        ++block_lines;
      } else {
        blocks += u'\n';
        block_chars = 0;
        block_lines = 0;
      }
    }
    while (line.size() > kPieceChars) {
      const size_t cut = Cut(line, kPieceChars);
      append(line.substr(0, cut));
      marks.cuts.push_back(static_cast<int>(blocks.size()));
      blocks += u'\n';
      line.remove_prefix(cut);
      block_chars = 0;
      block_lines = 0;
    }
    append(line);
    block_chars += line.size();
    if (end == text.size()) return blocks;
    start = end + (text.substr(end, 2) == u"\r\n" ? 2 : 1);
  }
}

// Whether `marks`, in order, holds `position`; `next` moves on with the positions asked.
bool Marked(const std::vector<int>& marks, std::vector<int>::const_iterator& next, int position) {
  while (next != marks.end() && *next < position) ++next;
  return next != marks.end() && *next == position;
}

// Keeps `marks` on their characters `mark` as the user edits: an edit moves those after it
// and takes those it removes.
void Follow(std::vector<int>& marks, const QTextDocument& doc, QChar mark, int position,
            int removed, int added) {
  std::vector<int> kept;
  kept.reserve(marks.size());
  for (const int at : marks) {
    if (at >= position + removed) {
      kept.push_back(at + added - removed);
    } else if (at < position || (removed == added && doc.characterAt(at) == mark)) {
      kept.push_back(at);  // before the edit, or under a change of format alone
    }
  }
  marks = std::move(kept);
}

// The answer box: a plain text editor that knows how its document differs from its text.
class Memo : public QPlainTextEdit {
 public:
  explicit Memo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChange, this, [this](int at, int out, int in) {
      Follow(marks_.cuts, *document(), QChar::ParagraphSeparator, at, out, in);
      Follow(marks_.own_separators, *document(), QChar::LineSeparator, at, out, in);
    });
  }

  // Shows `text`, whose CR, LF and CR LF start new lines.
  void Show(std::u16string_view text) {
    Marks marks;
    const QString blocks = InBlocks(text, marks);
    setWordWrapMode(LongestWord(text) >= kLongestWord ? QTextOption::WrapAnywhere
                                                      : QTextOption::WrapAtWordBoundaryOrAnywhere);
    setPlainText(blocks);
    marks_ = std::move(marks);
  }

  const Marks& TextMarks() const { return marks_; }

 protected:
  // Plain text alone, as the editor's own copy has it (every break as LF, a no-break space as a
  // space) but without the blocks' cuts; the editor's copy would also export the selection as
  // HTML, which for a long answer takes minutes and gigabytes.
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor selection = textCursor();
    const int start = selection.selectionStart();
    auto next_cut = std::lower_bound(marks_.cuts.cbegin(), marks_.cuts.cend(), start);
    QString text = selection.selectedText();
    qsizetype out = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (Marked(marks_.cuts, next_cut, static_cast<int>(start + i))) {
        continue;
      }
      if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
        text[out++] = u'\n';
      } else {
        text[out++] = c == QChar::Nbsp ? QChar(u' ') : c;
      }
    }
    text.truncate(out);
    auto* data = new QMimeData;
    data->setText(text);
    return data;
  }

 private:
  Marks marks_;
};

// Hands the box's text to `take` as 8-bit pieces in order, each line break as CR LF; stops as
// soon as `take` returns false. The raw text keeps every character as stored (toPlainText
// would turn no-break spaces into spaces), separates blocks by U+2029 and joins lines in a
// block by U+2028.
bool ForEachPiece(const QPlainTextEdit& memo, const std::function<bool(std::string_view)>& take) {
  const auto* box = dynamic_cast<const Memo*>(&memo);
  const Marks none;
  const Marks& marks = box ? box->TextMarks() : none;
  auto next_cut = marks.cuts.cbegin();
  auto next_own = marks.own_separators.cbegin();
  const QString raw = memo.document()->toRawText();
  const auto* chars = reinterpret_cast<const char16_t*>(raw.utf16());
  qsizetype start = 0;
  for (qsizetype i = 0; i <= raw.size(); ++i) {
    const bool at_end = i == raw.size();
    const int position = static_cast<int>(i);
    bool separator = false;
    bool line_break = false;
    if (!at_end && raw[i] == QChar::ParagraphSeparator) {
      separator = true;
      line_break = !Marked(marks.cuts, next_cut, position);
    } else if (!at_end && raw[i] == QChar::LineSeparator) {
      separator = line_break = !Marked(marks.own_separators, next_own, position);
    }
    // Never between the two halves of a surrogate pair.
    const bool full = !at_end && i - start >= kConvertChars && !raw[i].isLowSurrogate();
    if (!at_end && !separator && !full) continue;
    if (i > start && !take(text::Utf16ToAnsi({chars + start, static_cast<size_t>(i - start)}))) {
      return false;
    }
    start = separator ? i + 1 : i;
    if (line_break && !take("\r\n")) return false;
  }
  return true;
}

// Whether the box's text, read as MemoText reads it, is exactly `text` with its line breaks
// as CR LF; reads no further than the first difference.
bool Holds(const QPlainTextEdit& memo, std::string_view text) {
  size_t at = 0;
  const bool same_start = ForEachPiece(memo, [&](std::string_view piece) {
    if (piece == "\r\n") {
      if (at >= text.size() || (text[at] != '\r' && text[at] != '\n')) return false;
      at += text.substr(at, 2) == "\r\n" ? 2 : 1;
    } else {
      // The box holds no CR or LF, so a line break in `text` differs here.
      if (text.substr(at, piece.size()) != piece) return false;
      at += piece.size();
    }
    return true;
  });
  return same_start && at == text.size();
}

}  // namespace

QPlainTextEdit* NewMemo(QWidget* parent) {
  auto* memo = new Memo(parent);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setTabChangesFocus(true);
  FrameOnDevicePixels(*memo);
  return memo;
}

std::string WithCrLf(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result += "\r\n";
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string MemoText(const QPlainTextEdit& memo) {
  std::string text;
  ForEachPiece(memo, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

void SetMemoText(QPlainTextEdit& memo, const std::string& text) {
  if (Holds(memo, text)) return;
  const std::string_view shown = std::string_view(text).substr(0, text.find('\0'));
  dynamic_cast<Memo&>(memo).Show(text::AnsiToUtf16(shown));
}

}  // namespace vkprobe::ui
