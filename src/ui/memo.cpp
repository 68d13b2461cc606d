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
// line separators, while it holds fewer than these...
constexpr qsizetype kGroupChars = 1 << 12;
constexpr int kGroupLines = 1 << 10;
// ...and no block holds more than this many characters, which the box lays out in a few
// milliseconds. Where a block ends inside a line the line goes on in the next block: a break
// that the text does not have, which the box's text and copies leave out.
constexpr qsizetype kPieceChars = 1 << 12;
// A line is cut after the last space or comma this close to the end of a piece, so that the
// cut falls where a wrap could.
constexpr qsizetype kCutSearch = 1 << 10;
// The wrap at word boundaries looks for the end of the word on every line it lays out, so a
// word this long takes time that grows with its square; text with such a word wraps anywhere.
constexpr size_t kLongestWord = 1 << 10;
// Bytes of the answer converted at a time, and characters handed to the document at a time:
// the box never holds a second full-size copy of the answer on its way into the document.
constexpr size_t kConvertBytes = 1 << 16;
constexpr qsizetype kInsertChars = 1 << 16;

// Where the box's text reads the document otherwise than the document shows it, in order: the
// cuts, blocks that end inside a line, and the answer's own line separators, which are
// characters of the text, unlike those that join lines in a block.
struct Marks {
  std::vector<int> cuts;
  std::vector<int> own_separators;
};

// Whether `c` ends a word, as QChar::isSpace tells, without its call for the commonest
// characters.
bool IsSpace(char16_t c) {
  if (c < 0x80) return c == u' ' || (c >= u'\t' && c <= u'\r');
  return c != 0xFFFD && QChar::isSpace(c);
}

// Puts an answer into a document in blocks, a piece of the answer at a time: LF where a block
// ends, a line separator where a line ends inside a block. Every CR, LF and CR LF of the
// answer starts a new line.
class BlockWriter {
 public:
  explicit BlockWriter(QTextDocument& document)
      // What waits for the document: less than kInsertChars, then a block or two.
      : cursor_(&document), pending_(kInsertChars + 2 * kPieceChars + 2) {
    cursor_.beginEditBlock();  // the layout follows once, at the end
  }

  void Add(std::u16string_view piece) {
    const char16_t* at = piece.data();
    const char16_t* const end = at + piece.size();
    while (at < end) {
      // The characters up to the next line break or separator go over whole, as far as the
      // block has room; there is room for one at least, since a full block is cut at once.
      const char16_t* const stop =
          at + std::min<qsizetype>(end - at, kPieceChars + 1 - block_chars_);
      const char16_t* run = at;
      while (run < stop && *run != u'\r' && *run != u'\n' && *run != QChar::LineSeparator) ++run;
      if (run > at) {
        CountWords(at, run);
        std::copy(at, run, pending_.begin() + used_);
        used_ += run - at;
        block_chars_ += run - at;
        after_cr_ = false;
        at = run;
        if (block_chars_ > kPieceChars) Cut();
        continue;
      }
      const char16_t c = *at++;
      word_ = 0;  // CR, LF and U+2028 are spaces
      if (c == QChar::LineSeparator) {
        after_cr_ = false;
        marks_.own_separators.push_back(Position(used_));
        pending_[used_++] = c;
        if (++block_chars_ > kPieceChars) Cut();
      } else if (!(after_cr_ && c == u'\n')) {
        after_cr_ = c == u'\r';
        EndLine();
      } else {
        after_cr_ = false;
      }
    }
  }

  // Hands the rest to the document; returns the marks of what it wrote.
  Marks Finish() {
    Insert(used_);
    cursor_.endEditBlock();
    return std::move(marks_);
  }

  // The longest word's length, or kLongestWord when it is that long or longer.
  size_t LongestWord() const { return longest_; }

 private:
  int Position(qsizetype in_pending) const { return static_cast<int>(inserted_ + in_pending); }

  // Follows the words of [from, to) until a word long enough to decide the wrap was seen.
  void CountWords(const char16_t* from, const char16_t* to) {
    for (; from < to && longest_ < kLongestWord; ++from) {
      word_ = IsSpace(*from) ? 0 : word_ + 1;
      longest_ = std::max(longest_, word_);
    }
  }

  void EndLine() {
    if (block_lines_ + 1 < kGroupLines && block_chars_ < kGroupChars) {
      pending_[used_++] = QChar::LineSeparator;
      ++block_chars_;
      ++block_lines_;
      return;
    }
    pending_[used_++] = u'\n';
    block_chars_ = 0;
    block_lines_ = 0;
    if (used_ >= kInsertChars) Insert(used_);
  }

  // Ends the full block inside its line: after its last space or comma near the end, else at
  // its end, but never between the two halves of a surrogate pair.
  void Cut() {
    const qsizetype block_start = used_ - block_chars_;
    const qsizetype full = block_start + kPieceChars;
    qsizetype cut = full;
    for (qsizetype i = full; i > block_start + 1 && i + kCutSearch > full; --i) {
      if (pending_[i - 1] == u' ' || pending_[i - 1] == u',') {
        cut = i;
        break;
      }
    }
    if (cut == full && QChar::isHighSurrogate(pending_[cut - 1])) --cut;
    // The answer's own separators after the cut move along by the break put before them.
    for (auto at = marks_.own_separators.rbegin();
         at != marks_.own_separators.rend() && *at >= Position(cut); ++at) {
      ++*at;
    }
    marks_.cuts.push_back(Position(cut));
    std::copy_backward(pending_.begin() + cut, pending_.begin() + used_,
                       pending_.begin() + used_ + 1);
    pending_[cut] = u'\n';
    ++used_;
    block_chars_ = used_ - (cut + 1);
    block_lines_ = 0;
    if (cut + 1 >= kInsertChars) Insert(cut + 1);
  }

  // Inserts the first `count` pending characters, which end where a block does or at the end.
  void Insert(qsizetype count) {
    cursor_.insertText(QString(reinterpret_cast<const QChar*>(pending_.data()), count));
    inserted_ += count;
    std::copy(pending_.begin() + count, pending_.begin() + used_, pending_.begin());
    used_ -= count;
  }

  QTextCursor cursor_;
  std::vector<char16_t> pending_;
  qsizetype used_ = 0;
  qsizetype inserted_ = 0;
  qsizetype block_chars_ = 0;
  int block_lines_ = 0;
  bool after_cr_ = false;
  size_t word_ = 0;
  size_t longest_ = 0;
  Marks marks_;
};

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

  // Shows the 8-bit `text`, whose CR, LF and CR LF start new lines, with the caret at its
  // start, as setPlainText would but without a full-size copy of it on the way.
  void Show(std::string_view text) {
    clear();
    document()->setUndoRedoEnabled(false);
    BlockWriter writer(*document());
    std::u16string piece(kConvertBytes, u'\0');
    for (size_t at = 0; at < text.size();) {
      const size_t end = text::CharBoundary(text, std::min(text.size(), at + kConvertBytes));
      if (end - at > piece.size()) piece.resize(end - at);
      const char16_t* piece_end = text::AnsiToUtf16(text.substr(at, end - at), piece.data());
      writer.Add({piece.data(), static_cast<size_t>(piece_end - piece.data())});
      at = end;
    }
    marks_ = writer.Finish();
    document()->setUndoRedoEnabled(true);
    setWordWrapMode(writer.LongestWord() >= kLongestWord
                        ? QTextOption::WrapAnywhere
                        : QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextCursor(QTextCursor(document()));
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
// soon as `take` returns false. It reads a block at a time, each block's raw text keeping
// every character as stored (toPlainText would turn no-break spaces into spaces) and joining
// lines in a block by U+2028.
bool ForEachPiece(const QPlainTextEdit& memo, const std::function<bool(std::string_view)>& take) {
  const auto* box = dynamic_cast<const Memo*>(&memo);
  const Marks none;
  const Marks& marks = box ? box->TextMarks() : none;
  auto next_cut = marks.cuts.cbegin();
  auto next_own = marks.own_separators.cbegin();
  for (QTextBlock block = memo.document()->firstBlock(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
    const int position = block.position();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
      bool line_break = false;
      if (i == text.size()) {
        // Where the block ends: a line break unless the box cut the line there.
        line_break =
            block.next().isValid() && !Marked(marks.cuts, next_cut, position + static_cast<int>(i));
      } else if (text[i] == QChar::LineSeparator) {
        line_break = !Marked(marks.own_separators, next_own, position + static_cast<int>(i));
      }
      if (i < text.size() && !line_break) continue;
      if (i > start && !take(text::Utf16ToAnsi({chars + start, static_cast<size_t>(i - start)}))) {
        return false;
      }
      start = i + 1;
      if (line_break && !take("\r\n")) return false;
    }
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
  dynamic_cast<Memo&>(memo).Show(std::string_view(text).substr(0, text.find('\0')));
}

}  // namespace vkprobe::ui
