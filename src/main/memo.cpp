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
// keeps a record of some hundred bytes per block. So short lines share a block, joined by line
// separators, up to these sizes...
constexpr qsizetype kGroupChars = 1 << 14;
constexpr qsizetype kGroupLines = 1 << 10;
// ...and a longer line goes into blocks of at most this many characters, which take the box
// well under a tenth of a second to lay out. Where such a block ends the line goes on in the
// next block: a break the text does not have, which the box's text and copies leave out.
constexpr qsizetype kPieceChars = 1 << 16;
// A line is cut after the last space or comma this close to the end of a piece, so that the
// cut falls where a wrap could.
constexpr qsizetype kCutSearch = 1 << 10;
// The wrap at word boundaries looks for the end of the word on every line it lays out, so a
// word this long and longer takes time that grows with its square; such text wraps anywhere.
constexpr qsizetype kLongestWord = 1 << 10;
// Pieces of 8-bit text converted at a time, so a long text is never held twice over.
constexpr qsizetype kConvertChars = 1 << 16;

// The answer box: a plain text editor that knows where its blocks end without a line break.
class Memo : public QPlainTextEdit {
 public:
  explicit Memo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChange, this, &Memo::Follow);
  }

  // Shows `text`, whose CR, LF and CR LF start new lines, in blocks of bounded size.
  void Show(std::u16string_view text) {
    std::vector<int> soft;
    const QString blocks = InBlocks(text, soft);
    setWordWrapMode(LongestWord(text) >= kLongestWord ? QTextOption::WrapAnywhere
                                                      : QTextOption::WrapAtWordBoundaryOrAnywhere);
    setPlainText(blocks);
    soft_breaks_ = std::move(soft);
  }

  // Whether the block separator at `position` continues a line rather than ending it.
  const std::vector<int>& SoftBreaks() const { return soft_breaks_; }

 protected:
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor selection = textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const auto first = std::lower_bound(soft_breaks_.begin(), soft_breaks_.end(), start);
    if (first == soft_breaks_.end() || *first >= end) {
      return QPlainTextEdit::createMimeDataFromSelection();
    }
    // As the editor's own copy: every break as LF, a no-break space as a space.
    QString text = selection.selectedText();
    auto soft = first;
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
    const QTextDocument* doc = document();
    std::vector<int> kept;
    kept.reserve(soft_breaks_.size());
    for (const int at : soft_breaks_) {
      if (at < position) {
        kept.push_back(at);
      } else if (at >= position + removed) {
        kept.push_back(at + added - removed);
      } else if (removed == added && doc->characterAt(at) == QChar::ParagraphSeparator) {
        kept.push_back(at);  // a change of format, not of text
      }
    }
    soft_breaks_ = std::move(kept);
  }

  static qsizetype LongestWord(std::u16string_view text) {
    qsizetype longest = 0;
    qsizetype word = 0;
    for (const char16_t c : text) {
      word = QChar(c).isSpace() ? 0 : word + 1;
      longest = std::max(longest, word);
    }
    return longest;
  }

  // Where to cut `line` at or before `limit` (an index past `from`).
  static size_t Cut(std::u16string_view line, size_t from, size_t limit) {
    for (size_t i = limit; i > from + 1 && i + kCutSearch > limit; --i) {
      if (line[i - 1] == u' ' || line[i - 1] == u',') return i;
    }
    return QChar::isHighSurrogate(line[limit - 1]) ? limit - 1 : limit;
  }

  // `text` as the document's text: LF where a block ends, a line separator where a line ends
  // inside a block. The positions of the blocks that end inside a line go to `soft`.
  static QString InBlocks(std::u16string_view text, std::vector<int>& soft) {
    QString blocks;
    blocks.reserve(static_cast<qsizetype>(text.size() + text.size() / kPieceChars + 1));
    const auto append = [&](std::u16string_view part) {
      blocks.append(QStringView(part.data(), static_cast<qsizetype>(part.size())));
    };
    size_t block_chars = 0;
    size_t block_lines = 0;
    size_t start = 0;
    while (true) {
      size_t end = text.find_first_of(u"\r\n", start);
      if (end == std::u16string_view::npos) end = text.size();
      const std::u16string_view line = text.substr(start, end - start);
      size_t at = 0;
      while (line.size() - at > kPieceChars) {
        const size_t cut = Cut(line, at, at + kPieceChars);
        append(line.substr(at, cut - at));
        soft.push_back(static_cast<int>(blocks.size()));
        blocks += u'\n';
        at = cut;
        block_chars = 0;
      }
      append(line.substr(at));
      block_chars += line.size() - at;
      if (end == text.size()) break;
      start = end + (text.substr(end, 2) == u"\r\n" ? 2 : 1);
      const size_t next = text.find_first_of(u"\r\n", start);
      const size_t next_size = (next == std::u16string_view::npos ? text.size() : next) - start;
      if (block_chars + 1 + next_size <= kGroupChars && block_lines + 1 < kGroupLines) {
        blocks += QChar::LineSeparator;
        ++block_chars;
        ++block_lines;
      } else {
        blocks += u'\n';
        block_chars = 0;
        block_lines = 0;
      }
    }
    return blocks;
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
    // A piece ends before a high surrogate, never between the two halves of a pair.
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
