#include "main/memo.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "text/text.h"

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

// `text`, whose CR, LF and CR LF start new lines, as the document's text: LF where a block
// ends, a line separator where a line ends inside a block. The positions of the blocks that
// end inside a line go to `soft`.
QString InBlocks(std::u16string_view text, std::vector<int>& soft) {
  QString blocks;
  const size_t cuts = text.size() / kPieceChars + 1;
  blocks.reserve(static_cast<qsizetype>(text.size()) + static_cast<qsizetype>(cuts));
  const auto append = [&](std::u16string_view part) {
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
      soft.push_back(static_cast<int>(blocks.size()));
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

// The answer box: a plain text editor that knows which of its blocks end inside a line.
class Memo : public QPlainTextEdit {
 public:
  explicit Memo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChange, this, &Memo::Follow);
  }

  // Shows `text`, whose CR, LF and CR LF start new lines.
  void Show(std::u16string_view text) {
    std::vector<int> soft;
    const QString blocks = InBlocks(text, soft);
    setWordWrapMode(LongestWord(text) >= kLongestWord ? QTextOption::WrapAnywhere
                                                      : QTextOption::WrapAtWordBoundaryOrAnywhere);
    setPlainText(blocks);
    soft_breaks_ = std::move(soft);
  }

  // The positions, in order, of the block separators that continue a line rather than end it.
  const std::vector<int>& SoftBreaks() const { return soft_breaks_; }

 protected:
  // Plain text alone, as the editor's own copy has it (every break as LF, a no-break space as a
  // space) but without the blocks' cuts; the editor's copy would also export the selection as
  // HTML, which for a long answer takes minutes and gigabytes.
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor selection = textCursor();
    const int start = selection.selectionStart();
    auto soft = std::lower_bound(soft_breaks_.begin(), soft_breaks_.end(), start);
    QString text = selection.selectedText();
    qsizetype out = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (soft != soft_breaks_.end() && *soft == start + i) {
        ++soft;
      } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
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
  // Keeps the soft breaks on their separators as the user edits: an edit moves those after it
  // and takes those it removes.
  void Follow(int position, int removed, int added) {
    std::vector<int> kept;
    kept.reserve(soft_breaks_.size());
    for (const int at : soft_breaks_) {
      if (at >= position + removed) {
        kept.push_back(at + added - removed);
      } else if (at < position ||
                 (removed == added && document()->characterAt(at) == QChar::ParagraphSeparator)) {
        kept.push_back(at);  // before the edit, or under a change of format alone
      }
    }
    soft_breaks_ = std::move(kept);
  }

  std::vector<int> soft_breaks_;
};

// Hands the box's text to `take` as 8-bit pieces in order, each line break as CR LF; stops as
// soon as `take` returns false. The raw text keeps every character as stored (toPlainText
// would turn no-break spaces into spaces) and separates blocks by U+2029.
bool ForEachPiece(const QPlainTextEdit& memo, const std::function<bool(std::string_view)>& take) {
  const auto* box = dynamic_cast<const Memo*>(&memo);
  const std::vector<int> none;
  const std::vector<int>& soft = box ? box->SoftBreaks() : none;
  auto next_soft = soft.begin();
  const QString raw = memo.document()->toRawText();
  const auto* chars = reinterpret_cast<const char16_t*>(raw.utf16());
  qsizetype start = 0;
  for (qsizetype i = 0; i <= raw.size(); ++i) {
    const bool at_end = i == raw.size();
    const bool line_break =
        !at_end && (raw[i] == QChar::ParagraphSeparator || raw[i] == QChar::LineSeparator);
    // Never between the two halves of a surrogate pair.
    const bool full = !at_end && i - start >= kConvertChars && !raw[i].isLowSurrogate();
    if (!at_end && !line_break && !full) continue;
    if (i > start && !take(text::Utf16ToAnsi({chars + start, static_cast<size_t>(i - start)}))) {
      return false;
    }
    start = line_break ? i + 1 : i;
    if (!line_break) continue;
    while (next_soft != soft.end() && *next_soft < i) ++next_soft;
    if (next_soft != soft.end() && *next_soft == i) continue;
    if (!take("\r\n")) return false;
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
