/*
 * Draws a long byte string as read-only text, laying out just the rows in view. Positions are byte
 * offsets into text_; TextRows cuts the text into rows, Lay makes a QTextLayout of one row, and
 * UnitsOf and ByteOfUnit convert between bytes and the UTF-16 units Qt counts. The view starts at
 * top_row_ and, within it, at the wrapped line top_line_; SyncScrollBars passes the row to the
 * vertical bar and scrollContentsBy reads it back. Arrow keys and the mouse go through MoveCaret,
 * which scrolls to the caret and then has Changed repaint and inform screen readers.
 */
#include "exchange/byte_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "exchange/syntax_colours.h"
#include "exchange/text_find.h"
#include "text/text.h"
#include "ui/box_frame.h"

namespace vkprobe::exchange {

namespace {

// Between the frame and the text, as a text box leaves it.
constexpr int kMargin = 4;
// Wide enough for a row of kRowBytes characters at any font size a user sets.
constexpr qreal kUnwrappedWidth = 1e7;

// True for a UTF-8 continuation byte (10xxxxxx). The caret steps over these, so that it stops
// before whole characters.
bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Needs `from` not after `to` and within the text: substr throws for a start past the end.
std::string_view Bytes(const std::string& text, std::size_t from, std::size_t to) {
  return std::string_view(text).substr(from, to - from);
}

}  // namespace

// Screen readers count UTF-16 units in an int, the view counts bytes in a size_t. Unit and Byte
// convert between them and clamp, so a negative offset, one past the end or a count above INT_MAX
// gives the nearest valid position.
class ByteViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ByteViewAccessible(ByteView* view)
      : QAccessibleWidget(view, QAccessible::EditableText) {}

  using QAccessibleWidget::text;  // the name and the like; the text's pieces below

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  // The anchor may lie after the caret, so the smaller of the two is the start. An index other
  // than 0, or no selection, gives 0 and 0.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || selectionCount() == 0) return;
    *start = Unit(std::min(View().anchor_, View().caret_));
    *end = Unit(std::max(View().anchor_, View().caret_));
  }
  int selectionCount() const override { return View().anchor_ != View().caret_ ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  // Collapses the selection onto the caret, which stays where it is.
  void removeSelection(int /*index*/) override { View().Select(View().caret_, View().caret_); }
  void setSelection(int /*index*/, int start, int end) override {
    View().Select(Byte(start), Byte(end));
  }
  int cursorPosition() const override { return Unit(View().caret_); }
  void setCursorPosition(int position) override {
    const std::size_t at = Byte(position);
    View().Select(at, at);
  }
  QString text(int start, int end) const override {
    const std::size_t from = Byte(start);
    const std::size_t to = Byte(end);
    return to > from ? ByteView::Converted(Bytes(View().text_, from, to)) : QString();
  }
  int characterCount() const override {
    return static_cast<int>(std::min<std::size_t>(INT_MAX, View().rows_.UnitCount()));
  }
  QRect characterRect(int offset) const override {
    const ByteView& view = View();
    const std::size_t at = Byte(offset);
    for (const ByteView::Laid& laid : view.Visible()) {
      // The row's end counts as inside, so the position after its last character is found too. A
      // position out of view gives an empty rectangle.
      if (at < laid.row.begin || at > laid.row.end) continue;
      const int unit = static_cast<int>(UnitsOf(Bytes(view.text_, laid.row.begin, at)));
      const QTextLine line = laid.layout->lineForTextPosition(unit);
      // The margin and the horizontal scroll make the same shift that paintEvent draws with; the
      // two must change together.
      const qreal x = line.cursorToX(unit) + kMargin - view.horizontalScrollBar()->value();
      // At the end of the row there is no next unit and this is 0, hence the minimum of one pixel
      // below.
      const qreal width = line.cursorToX(unit + 1) - line.cursorToX(unit);
      const QRect rect(QPoint(qRound(x), laid.top + qRound(line.y())),
                       QSize(std::max(1, qRound(width)), qRound(line.height())));
      return rect.translated(view.viewport()->mapToGlobal(QPoint(0, 0)));
    }
    return {};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Unit(View().Hit(View().viewport()->mapFromGlobal(point)));
  }
  void scrollToSubstring(int start, int /*end*/) override { View().EnsureVisible(Byte(start)); }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  ByteView& View() const { return *static_cast<ByteView*>(widget()); }
  int Unit(std::size_t at) const {
    return static_cast<int>(std::min<std::size_t>(INT_MAX, View().rows_.UnitOf(at)));
  }
  std::size_t Byte(int unit) const {
    const std::size_t units = View().rows_.UnitCount();
    // The negative offset is cut to 0 before the cast; cast first, it would be huge and mean the
    // end of the text.
    return View().rows_.ByteOf(std::min(units, static_cast<std::size_t>(std::max(0, unit))));
  }
};

namespace {

// Asked for every object the screen readers meet, some half made or half gone: known by the
// class name alone.
QAccessibleInterface* AccessibleOf(const QString& class_name, QObject* object) {
  // A null answer leaves the object to the other factories.
  if (class_name != QLatin1String(ByteView::staticMetaObject.className())) return nullptr;
  return new ByteViewAccessible(static_cast<ByteView*>(object));
}

}  // namespace

ByteView::ByteView(const QString& name, QWidget* parent) : QAbstractScrollArea(parent) {
  // The initialiser of a local static runs once, so the factory is installed with the first view
  // and not again for later ones.
  static const bool accessible = (QAccessible::installFactory(AccessibleOf), true);
  (void)accessible;
  setAccessibleName(name);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  ui::FrameOnDevicePixels(*this);
  SetText({});
}

ByteView::~ByteView() = default;

QString ByteView::Converted(std::string_view bytes) { return Utf16Text(bytes); }

void ByteView::SetText(std::string text) {
  text_ = std::move(text);
  // The rows are cut from text_, so they are rebuilt after the new text is in place.
  rows_ = TextRows(text_);
  // The spans are byte offsets into the old text. A caller sets the new ones after SetText, not
  // before.
  syntax_.clear();
  anchor_ = caret_ = 0;
  top_row_ = 0;
  top_line_ = 0;
  widest_ = 0;
  horizontalScrollBar()->setValue(0);
  SyncScrollBars();
  Changed();
}

// The spans must be in order and must not overlap: Lay finds the first by binary search and counts
// units forward from one to the next.
void ByteView::SetSyntax(std::vector<SyntaxSpan> spans) {
  syntax_ = std::move(spans);
  viewport()->update();
}

void ByteView::SetWrap(bool wrap) {
  wrap_ = wrap;
  // Wrapping changes how many lines a row has, so the old line number means nothing; the view
  // stays at the same row, from its first line.
  top_line_ = 0;
  widest_ = 0;
  horizontalScrollBar()->setValue(0);
  SyncScrollBars();
  viewport()->update();
}

// Offsets past the end are cut to the text's size. The view scrolls to the caret, and the anchor
// may stay out of sight.
void ByteView::Select(std::size_t anchor, std::size_t caret) {
  anchor_ = std::min(anchor, text_.size());
  caret_ = std::min(caret, text_.size());
  EnsureVisible(caret_);
  Changed();
}

QString ByteView::SelectedText() const {
  return Converted(Bytes(text_, std::min(anchor_, caret_), std::max(anchor_, caret_)));
}

std::vector<ByteView::Span> ByteView::Find(const QString& needle) const {
  return FindText(text_, needle);
}

// Converts and lays out the row anew at each call, so it suits the few rows around the view and
// not a walk over the whole text. Lines are placed from y = 0, and callers add the row's own top.
std::unique_ptr<QTextLayout> ByteView::Lay(const TextRows::Row& row) const {
  auto layout = std::make_unique<QTextLayout>(Converted(Bytes(text_, row.begin, row.end)), font(),
                                              viewport());
  QTextOption option;
  option.setWrapMode(wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  option.setTabStopDistance(8 * QFontMetricsF(font()).horizontalAdvance(u' '));
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  // The spans end in order, as they begin: the first that ends inside the row comes first.
  QList<QTextLayout::FormatRange> colours;
  std::size_t counted = row.begin;  // the bytes of the row whose units are in `unit`
  std::size_t unit = 0;
  std::map<Syntax, QTextCharFormat> formats;
  // Compares with the span's end: one that ends exactly at row.begin has no byte in this row and
  // is passed over.
  for (auto span = std::upper_bound(syntax_.begin(), syntax_.end(), row.begin,
                                    [](std::size_t at, const SyntaxSpan&s) { return at < s.end; });
       span != syntax_.end() && span->begin < row.end; ++span) {
    // A span may run across rows, so it is cut to this one. In ASCII, with a row from 100 and
    // spans 90–104 and 110–112, the first gives unit 0, length 4; the second adds the 6 bytes
    // between and gives unit 10, length 2.
    const std::size_t a = std::max(span->begin, row.begin);
    const std::size_t b = std::min(span->end, row.end);
    unit += UnitsOf(Bytes(text_, counted, a));
    const std::size_t length = UnitsOf(Bytes(text_, a, b));
    auto format = formats.find(span->syntax);
    if (format == formats.end()) {
      format = formats.emplace(span->syntax, QTextCharFormat()).first;
      format->second.setForeground(SyntaxColour(span->syntax, palette()));
    }
    colours.append({static_cast<int>(unit), static_cast<int>(length), format->second});
    unit += length;
    counted = b;
  }
  layout->setFormats(colours);
  // The viewport may be narrower than both margins, and a line's width must not be zero or
  // negative.
  const qreal width = wrap_ ? std::max(1, viewport()->width() - 2 * kMargin) : kUnwrappedWidth;
  qreal y = 0;
  layout->beginLayout();
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout->endLayout();
  return layout;
}

// Returns at least one row, which Hit and EnsureVisible rely on when they take the last. It stops
// at the first row that reaches the viewport's bottom, or at the end of the text.
std::vector<ByteView::Laid> ByteView::Visible() const {
  std::vector<Laid> laid;
  TextRows::Row row = rows_.At(top_row_);
  std::unique_ptr<QTextLayout> layout = Lay(row);
  // A wider viewport can leave the row with fewer lines than when top_line_ was set, so it is
  // clamped to the last one.
  const int skipped = std::min(top_line_, layout->lineCount() - 1);
  int top = -qRound(layout->lineAt(skipped).y());
  for (;;) {
    const int height = static_cast<int>(std::ceil(layout->boundingRect().height()));
    laid.push_back({row, std::move(layout), top});
    top += height;
    if (top >= viewport()->height() || rows_.Last(row)) break;
    row = rows_.After(row);
    layout = Lay(row);
  }
  return laid;
}

// A row owns the bytes up to the next row's start, so a caret within the line break belongs to the
// row before it. The last row also takes the caret at the very end of the text.
bool ByteView::HoldsCaret(const TextRows::Row& row) const {
  return caret_ >= row.begin && (caret_ < row.next || rows_.Last(row));
}

void ByteView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  const std::size_t from = std::min(anchor_, caret_);
  const std::size_t to = std::max(anchor_, caret_);
  QTextCharFormat selected;
  selected.setBackground(palette().brush(QPalette::Highlight));
  selected.setForeground(palette().brush(QPalette::HighlightedText));
  const QPointF shift(kMargin - horizontalScrollBar()->value(), 0);
  const int widest = widest_;
  for (const Laid& laid : Visible()) {
    const TextRows::Row& row = laid.row;
    QList<QTextLayout::FormatRange> selections;
    // Both ranges are half-open: a selection that just touches the row's edge marks nothing in it.
    if (from < row.end && to > row.begin) {
      const std::size_t a = std::max(from, row.begin);
      const std::size_t b = std::min(to, row.end);
      const auto start = static_cast<int>(UnitsOf(Bytes(text_, row.begin, a)));
      const auto length = static_cast<int>(UnitsOf(Bytes(text_, a, b)));
      selections.append({start, length, selected});
    }
    const QPointF at = shift + QPointF(0, laid.top);
    laid.layout->draw(&painter, at, selections);
    if (hasFocus() && HoldsCaret(row)) {
      laid.layout->drawCursor(&painter, at,
                              static_cast<int>(UnitsOf(Bytes(text_, row.begin, caret_))));
    }
    // Rows are measured as they are painted, so the horizontal range grows with the widest row met
    // so far, and the bars are synced just when it has grown.
    widest_ = std::max(widest_, static_cast<int>(std::ceil(laid.layout->maximumWidth())));
  }
  if (widest_ != widest) SyncScrollBars();
}

void ByteView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The page steps and the horizontal range depend on the viewport's size.
  SyncScrollBars();
}

// At least 1, or the page keys would do nothing in a viewport lower than a line. 100 pixels with
// lines of 16 give 6.
int ByteView::Page() const {
  return std::max(1, viewport()->height() / QFontMetrics(font()).lineSpacing());
}

void ByteView::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) return Copy();
  if (event == QKeySequence::SelectAll) {
    // Set directly and not through Select, so the view stays where it is instead of scrolling to
    // the end.
    anchor_ = 0;
    caret_ = text_.size();
    return Changed();
  }
  const bool keep = event->modifiers() & Qt::ShiftModifier;
  const bool far = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Left: {
      // One byte back, then on to the character's first byte: after a two-byte letter at bytes 4
      // and 5 the caret goes from 6 to 5 and then to 4.
      std::size_t at = caret_ == 0 ? 0 : caret_ - 1;
      while (at > 0 && Continues(text_[at])) --at;
      return MoveCaret(at, keep);
    }
    case Qt::Key_Right: {
      std::size_t at = std::min(text_.size(), caret_ + 1);
      while (at < text_.size() && Continues(text_[at])) ++at;
      return MoveCaret(at, keep);
    }
    case Qt::Key_Up:
      return MoveLines(-1, keep);
    case Qt::Key_Down:
      return MoveLines(1, keep);
    case Qt::Key_PageUp:
      return MoveLines(-Page(), keep);
    case Qt::Key_PageDown:
      return MoveLines(Page(), keep);
    case Qt::Key_Home:
    case Qt::Key_End: {
      if (far) return MoveCaret(event->key() == Qt::Key_Home ? 0 : text_.size(), keep);
      const TextRows::Row row = rows_.RowOf(caret_);
      const std::unique_ptr<QTextLayout> layout = Lay(row);
      const QTextLine line =
          layout->lineForTextPosition(static_cast<int>(UnitsOf(Bytes(text_, row.begin, caret_))));
      int unit = line.textStart();
      if (event->key() == Qt::Key_End) {
        unit += line.textLength();
        // A wrapped line's end is the next one's start: the caret stays before its break.
        if (line.lineNumber() + 1 < layout->lineCount()) --unit;
      }
      return MoveCaret(
          row.begin + ByteOfUnit(Bytes(text_, row.begin, row.end), static_cast<std::size_t>(unit)),
          keep);
    }
    default:
      // An ignored key goes on to the parent widget.
      event->ignore();
  }
}

// Without `keep_anchor` the selection collapses onto the caret. Unlike Select it does not clamp,
// so `caret` must lie within the text.
void ByteView::MoveCaret(std::size_t caret, bool keep_anchor) {
  caret_ = caret;
  if (!keep_anchor) anchor_ = caret;
  EnsureVisible(caret_);
  Changed();
}

// Counts lines as shown, wrapped ones included, and aims for the x where the caret stands. Steps
// left over at the first or last line of the text have no effect.
void ByteView::MoveLines(int lines, bool keep_anchor) {
  TextRows::Row row = rows_.RowOf(caret_);
  std::unique_ptr<QTextLayout> layout = Lay(row);
  const auto unit = static_cast<int>(UnitsOf(Bytes(text_, row.begin, caret_)));
  QTextLine line = layout->lineForTextPosition(unit);
  const qreal x = line.cursorToX(unit);
  int index = line.lineNumber();
  for (; lines > 0; --lines) {
    if (index + 1 < layout->lineCount()) {
      ++index;
    } else if (!rows_.Last(row)) {
      row = rows_.After(row);
      layout = Lay(row);
      index = 0;
    }
  }
  for (; lines < 0; ++lines) {
    if (index > 0) {
      --index;
    } else if (row.index > 0) {
      row = rows_.At(row.index - 1);
      layout = Lay(row);
      // Going up, an earlier row is entered at its last line; going down, a later one at its
      // first.
      index = layout->lineCount() - 1;
    }
  }
  const auto target = static_cast<std::size_t>(layout->lineAt(index).xToCursor(x));
  MoveCaret(row.begin + ByteOfUnit(Bytes(text_, row.begin, row.end), target), keep_anchor);
}

void ByteView::ScrollLines(int lines) {
  // Unwrapped, a row is one line, so it need not be laid out to be counted.
  const auto count = [this](const TextRows::Row& row) { return wrap_ ? Lay(row)->lineCount() : 1; };
  TextRows::Row row = rows_.At(top_row_);
  int in_row = count(row);
  for (; lines > 0; --lines) {
    if (top_line_ + 1 < in_row) {
      ++top_line_;
    } else if (!rows_.Last(row)) {
      row = rows_.After(row);
      in_row = count(row);
      top_row_ = row.index;
      top_line_ = 0;
    }
  }
  for (; lines < 0; ++lines) {
    if (top_line_ > 0) {
      --top_line_;
    } else if (top_row_ > 0) {
      row = rows_.At(top_row_ - 1);
      top_row_ = row.index;
      top_line_ = count(row) - 1;
    }
  }
  SyncScrollBars();
  viewport()->update();
}

void ByteView::EnsureVisible(std::size_t at) {
  const TextRows::Row row = rows_.RowOf(at);
  const std::unique_ptr<QTextLayout> layout = Lay(row);
  const auto unit = static_cast<int>(UnitsOf(Bytes(text_, row.begin, at)));
  const QTextLine line = layout->lineForTextPosition(unit);
  const int number = line.lineNumber();
  const auto show_at_top = [&] {
    top_row_ = row.index;
    top_line_ = number;
  };
  // The position is above the view: in an earlier row, or in the top row but in a line already
  // scrolled past.
  if (row.index < top_row_ || (row.index == top_row_ && number < top_line_)) {
    show_at_top();
  } else {
    // Just below the view it is scrolled to line by line, further down shown at the top.
    for (;;) {
      const std::vector<Laid> laid = Visible();
      const auto holder = std::find_if(laid.begin(), laid.end(),
                                       [&](const Laid& l) { return l.row.index == row.index; });
      if (holder == laid.end()) {
        // If row 20 is the last one laid out, a caret in row 21 is scrolled to by lines, while one
        // in row 22 jumps to the top.
        if (row.index > laid.back().row.index + 1) {
          show_at_top();
          break;
        }
      } else if (holder->top + qRound(line.y() + line.height()) <= viewport()->height() ||
                 (holder->row.index == top_row_ && number == top_line_)) {
        // Either the line's bottom fits, or the line is already the top one. Without the second
        // case a viewport lower than a line would be scrolled past it.
        break;
      }
      ScrollLines(1);
    }
  }
  if (!wrap_) {
    // This row may be wider than those painted so far. The range has to grow first, or the bar
    // would clamp the value set below.
    widest_ = std::max(widest_, static_cast<int>(std::ceil(layout->maximumWidth())));
    SyncScrollBars();
    QScrollBar& bar = *horizontalScrollBar();
    const int x = qRound(line.cursorToX(unit));
    const int room = viewport()->width() - 2 * kMargin;
    if (x < bar.value()) bar.setValue(x);
    // Puts the caret at the right edge: with x 450 and room 300 the bar goes to 150.
    if (x > bar.value() + room) bar.setValue(x - room);
  }
  SyncScrollBars();
  viewport()->update();
}

void ByteView::SyncScrollBars() {
  QScrollBar& vertical = *verticalScrollBar();
  {
    // Moved here with the view, which is already where the bar says.
    const QSignalBlocker quiet(vertical);
    // The bar counts rows, not wrapped lines. Unblocked, a change of its value would come back
    // through scrollContentsBy, which sets top_line_ to 0 and would lose the line within the row.
    vertical.setRange(0, static_cast<int>(rows_.Count() - 1));
    vertical.setPageStep(Page());
    vertical.setValue(static_cast<int>(top_row_));
  }
  QScrollBar& horizontal = *horizontalScrollBar();
  // Wrapped text fits the width, so there is nothing to scroll sideways.
  horizontal.setRange(0, wrap_ ? 0 : std::max(0, widest_ + 2 * kMargin - viewport()->width()));
  horizontal.setPageStep(viewport()->width());
}

// Qt calls this when a bar has moved. The vertical value is a row, shown from its first line; the
// horizontal one is read while painting, so a repaint is enough.
void ByteView::scrollContentsBy(int /*dx*/, int dy) {
  if (dy != 0) {
    top_row_ = static_cast<std::size_t>(verticalScrollBar()->value());
    top_line_ = 0;
  }
  viewport()->update();
}

void ByteView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  MoveCaret(Hit(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ByteView::mouseMoveEvent(QMouseEvent* event) {
  // Keeps the anchor set by the press, so dragging selects.
  if (event->buttons() & Qt::LeftButton) MoveCaret(Hit(event->position().toPoint()), true);
}

void ByteView::wheelEvent(QWheelEvent* event) {
  // One notch of a usual wheel is 120, so it moves three lines, up for a positive angle. Angles
  // below 40 give 0 and are left to the base class.
  const int lines = -event->angleDelta().y() / 40;
  if (lines == 0) return QAbstractScrollArea::wheelEvent(event);
  ScrollLines(lines);
}

void ByteView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("&Копировать"), this, &ByteView::Copy);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(anchor_ != caret_);
  QAction* all = menu.addAction(QStringLiteral("Выделить &всё"), this, [this] {
    anchor_ = 0;
    caret_ = text_.size();
    Changed();
  });
  all->setShortcut(QKeySequence::SelectAll);
  // Blocks until the menu closes, so the menu can live on the stack.
  menu.exec(event->globalPos());
}

void ByteView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The caret is drawn while the view has the focus, so a change of focus needs a repaint.
  viewport()->update();
}

void ByteView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

std::size_t ByteView::Hit(QPoint point) const {
  const std::vector<Laid> laid = Visible();
  const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
  for (const Laid& l : laid) {
    for (int i = 0; i < l.layout->lineCount(); ++i) {
      const QTextLine line = l.layout->lineAt(i);
      // Takes the first line whose bottom is below the point, so a point above the view, as in a
      // drag, falls on the top line.
      if (point.y() < l.top + line.y() + line.height()) {
        const auto unit = static_cast<std::size_t>(line.xToCursor(x));
        return l.row.begin + ByteOfUnit(Bytes(text_, l.row.begin, l.row.end), unit);
      }
    }
  }
  // The point is below the last line laid out.
  return laid.back().row.end;
}

void ByteView::Copy() const {
  // With nothing selected the clipboard keeps what it had.
  if (anchor_ != caret_) QGuiApplication::clipboard()->setText(SelectedText());
}

void ByteView::Changed() {
  viewport()->update();
  // With no screen reader active, the caret's offset in units need not be worked out.
  if (!QAccessible::isActive()) return;
  QAccessibleTextCursorEvent moved(
      this, static_cast<int>(std::min<std::size_t>(INT_MAX, rows_.UnitOf(caret_))));
  QAccessible::updateAccessibility(&moved);
}

}  // namespace vkprobe::exchange
