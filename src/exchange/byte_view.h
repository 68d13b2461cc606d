// A read-only view of a long text, such as a body of many MiB: it keeps the text as UTF-8 and
// lays out and converts only the rows it shows (see TextRows). It offers what a read-only text
// box does: selection by mouse and keys (Shift with the arrows, Ctrl+A), copy (Ctrl+C and the
// context menu), wrapping at the view's width, a fixed-width font and the screen readers' text
// interface. Positions are byte offsets into the text; scrolling goes by rows and, within a
// wrapped row, by the lines it breaks into.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "exchange/syntax_spans.h"
#include "exchange/text_find.h"
#include "exchange/text_rows.h"

class QTextLayout;

namespace vkprobe::exchange {

class ByteView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // `name` is what screen readers call the view.
  explicit ByteView(const QString& name, QWidget* parent = nullptr);
  ~ByteView() override;

  // Shows `text`, valid UTF-8, from its start and with nothing selected, in one colour.
  void SetText(std::string text);
  // Colours the text's pieces, in the palette's syntax colours, until the next SetText.
  void SetSyntax(std::vector<SyntaxSpan> spans);
  const std::string& Text() const { return text_; }
  const TextRows& Rows() const { return rows_; }

  void SetWrap(bool wrap);
  bool Wraps() const { return wrap_; }

  // Selects from `anchor` to `caret` and scrolls the caret into view.
  void Select(std::size_t anchor, std::size_t caret);
  std::size_t Anchor() const { return anchor_; }
  std::size_t Caret() const { return caret_; }
  QString SelectedText() const;
  // `bytes` as the toolkit's text.
  static QString Converted(std::string_view bytes);

  using Span = TextSpan;
  // Where `needle` occurs in the whole text, ignoring case, without overlaps, in order.
  std::vector<Span> Find(const QString& needle) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class ByteViewAccessible;
  // A row laid out, its top at `top` in the viewport.
  struct Laid {
    TextRows::Row row;
    std::unique_ptr<QTextLayout> layout;
    int top;
  };

  std::unique_ptr<QTextLayout> Lay(const TextRows::Row& row) const;
  // The rows that show, from the top one.
  std::vector<Laid> Visible() const;
  // The position under `point` of the viewport.
  std::size_t Hit(QPoint point) const;
  bool HoldsCaret(const TextRows::Row& row) const;
  void MoveCaret(std::size_t caret, bool keep_anchor);
  void MoveLines(int lines, bool keep_anchor);
  void ScrollLines(int lines);
  void EnsureVisible(std::size_t at);
  int Page() const;
  void SyncScrollBars();
  void Copy() const;
  void Changed();

  std::string text_;
  TextRows rows_;
  std::vector<SyntaxSpan> syntax_;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  bool wrap_ = false;
  std::size_t top_row_ = 0;
  int top_line_ = 0;  // lines of the top row scrolled past
  int widest_ = 0;    // the widest row laid out so far, for the horizontal bar
};

}  // namespace vkprobe::exchange
