// The view of bytes on real widgets: selection by keys and mouse, copy to the clipboard by key
// and by the context menu, find over a text of 64 MiB through the find bar against the whole
// text searched at once, wrapping, and the text interface screen readers read it through.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <random>

#include "exchange/byte_view.h"
#include "exchange/find_bar.h"

namespace vkprobe::exchange {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr std::size_t kMiB = std::size_t{1} << 20;

class ByteViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    view_ = new ByteView(u"Тело"_s);
    find_ = new FindBar;
    layout->addWidget(view_);
    layout->addWidget(find_);
    window_.resize(600, 400);
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    view_->setFocus();
  }

  QAccessibleTextInterface& Accessible() {
    return *QAccessible::queryAccessibleInterface(view_)->textInterface();
  }
  // The rectangle of unit `unit` in the viewport, empty when it is not shown.
  QRect Shown(int unit) {
    const QRect rect = Accessible().characterRect(unit);
    if (rect.isEmpty()) return rect;
    return rect.translated(-view_->viewport()->mapToGlobal(QPoint(0, 0)));
  }

  QWidget window_;
  ByteView* view_;
  FindBar* find_;
};

TEST_F(ByteViewTest, SelectsByKeysAndMouseAndCopies) {
  view_->SetText("первая строка\nвторая 😀\nтретья\n");
  QTest::keyClick(view_, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(view_, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(view_->SelectedText(), u"пе"_s);
  QTest::keyClick(view_, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(view_->SelectedText(), u"первая строка\nвт"_s);
  QTest::keyClick(view_, Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(view_, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(view_->SelectedText(), u"первая строка\nвторая "_s);
  QTest::keyClick(view_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"первая строка\nвторая "_s);
  QTest::keyClick(view_, Qt::Key_Home);
  EXPECT_EQ(view_->SelectedText(), u""_s);

  // From the left edge of the first line to that of the third, by the mouse.
  const int line = view_->fontMetrics().lineSpacing();
  QWidget* viewport = view_->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(1, line / 2));
  const QPoint third(1, 2 * line + line / 2);
  QMouseEvent drag(QEvent::MouseMove, QPointF(third), viewport->mapToGlobal(QPointF(third)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drag);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, third);
  EXPECT_EQ(view_->SelectedText(), u"первая строка\nвторая 😀\n"_s);

  // Ctrl+A, then "Копировать" of the context menu.
  QTest::keyClick(view_, Qt::Key_A, Qt::ControlModifier);
  QGuiApplication::clipboard()->clear();
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    menu->actions().at(0)->trigger();
    menu->close();
  });
  QContextMenuEvent menu_event(QContextMenuEvent::Mouse, QPoint(5, 5),
                               viewport->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(viewport, &menu_event);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"первая строка\nвторая 😀\nтретья\n"_s);
}

// 64 MiB: lines of JSON-like text with the needle in varied case, and a line of 3 MiB without
// a line feed with a match across each MiB; counted against the whole text searched at once.
TEST_F(ByteViewTest, FindCountsOverSixtyFourMebibytes) {
  std::mt19937 random(64);
  std::string text;
  text.reserve(64 * kMiB + 100);
  const std::string needles[] = {"Ключ", "КЛЮЧ", "ключ", "клЮч"};
  while (text.size() < 60 * kMiB) {
    text += "{\"a\":\"" + std::string(random() % 200, 'x') + "\"}";
    if (random() % 10 == 0) text += needles[random() % 4];
    text += '\n';
  }
  std::string long_line(3 * kMiB, 'y');
  for (std::size_t mib = 1; mib <= 2; ++mib) long_line.replace(mib * kMiB - 3, 8, "ключ");
  text += long_line;
  while (text.size() < 64 * kMiB) text += "ключ\n";

  const QString whole = QString::fromStdString(text);
  std::vector<qsizetype> expected;
  for (qsizetype at = whole.indexOf(u"ключ"_s, 0, Qt::CaseInsensitive); at >= 0;
       at = whole.indexOf(u"ключ"_s, at + 4, Qt::CaseInsensitive)) {
    expected.push_back(at);
  }
  view_->SetText(std::move(text));
  find_->SetView(view_);
  find_->Open();
  find_->findChild<QLineEdit*>(u"find_text"_s)->setText(u"КЛЮЧ"_s);
  EXPECT_EQ(find_->findChild<QLabel*>(u"find_count"_s)->text(), u"1 из %1"_s.arg(expected.size()));
  const std::vector<ByteView::Span> found = view_->Find(u"КЛЮЧ"_s);
  ASSERT_EQ(found.size(), expected.size());
  const TextRows& rows = view_->Rows();
  for (std::size_t i = 0; i < found.size(); i += found.size() / 97) {
    EXPECT_EQ(rows.UnitOf(found[i].begin), static_cast<std::size_t>(expected[i])) << i;
  }
  // Previous goes round to the last match, at the text's end, and shows it.
  find_->Previous();
  EXPECT_EQ(find_->findChild<QLabel*>(u"find_count"_s)->text(), u"%1 из %1"_s.arg(expected.size()));
  EXPECT_EQ(view_->SelectedText(), u"ключ"_s);
  EXPECT_EQ(rows.UnitOf(view_->Anchor()), static_cast<std::size_t>(expected.back()));
  EXPECT_FALSE(Shown(static_cast<int>(expected.back())).isEmpty());
  EXPECT_TRUE(Shown(0).isEmpty());
}

// Matches do not overlap: each next one starts where the last ended.
TEST_F(ByteViewTest, FindsMatchesWithoutOverlaps) {
  view_->SetText("aaaaa");
  EXPECT_EQ(view_->Find(u"AA"_s), (std::vector<ByteView::Span>{{0, 2}, {2, 4}}));
  view_->SetText("ббб");  // two bytes each
  EXPECT_EQ(view_->Find(u"бб"_s), (std::vector<ByteView::Span>{{0, 4}}));
}

TEST_F(ByteViewTest, WrapsAtTheViewsWidth) {
  const std::string line(1000, 'w');
  view_->SetText(line + "\nend");
  const int last = 999;
  // Unwrapped, the line runs past the view, which scrolls sideways to the caret.
  const int width = view_->viewport()->width();
  EXPECT_GT(Shown(last).left(), width);
  EXPECT_TRUE(QTest::qWaitFor([&] { return view_->horizontalScrollBar()->maximum() > 0; }));
  QTest::keyClick(view_, Qt::Key_End);
  EXPECT_EQ(view_->Caret(), line.size());
  EXPECT_LT(Shown(last).right(), width);
  EXPECT_EQ(Shown(last).top(), Shown(0).top());

  view_->SetWrap(true);
  EXPECT_EQ(view_->horizontalScrollBar()->maximum(), 0);
  const QRect first = Shown(0);
  const QRect end = Shown(last);
  ASSERT_FALSE(end.isEmpty());
  EXPECT_GT(end.top(), first.top());
  EXPECT_LE(end.right(), view_->viewport()->width());
  // End goes to the end of the line on screen, Down to the line below it.
  view_->Select(0, 0);
  QTest::keyClick(view_, Qt::Key_End);
  const std::size_t columns = view_->Caret();
  EXPECT_GT(columns, 10u);
  EXPECT_LT(columns, line.size());
  QTest::keyClick(view_, Qt::Key_Down);
  EXPECT_GT(view_->Caret(), columns);
  EXPECT_LT(view_->Caret(), line.size());
}

// The text interface against the text as the toolkit converts it: count, pieces, selection
// and caret both ways, on random offsets.
TEST_F(ByteViewTest, ReadsThroughTheTextInterface) {
  std::mt19937 random(11);
  const char* pieces[] = {"a", "я", "中", "😀", "\n", " "};
  std::string text;
  while (text.size() < 100000) text += pieces[random() % 6];
  const QString whole = QString::fromStdString(text);
  view_->SetText(text);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view_);
  EXPECT_EQ(accessible->text(QAccessible::Name), u"Тело"_s);
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_TRUE(accessible->state().readOnly);
  QAccessibleTextInterface& text_interface = Accessible();
  EXPECT_EQ(text_interface.characterCount(), whole.size());
  const auto boundary = [&](qsizetype unit) {
    return whole[unit].isLowSurrogate() ? unit - 1 : unit;
  };
  for (int i = 0; i < 200; ++i) {
    qsizetype a = boundary(random() % whole.size());
    qsizetype b = boundary(random() % whole.size());
    if (a > b) std::swap(a, b);
    ASSERT_EQ(text_interface.text(int(a), int(b)), whole.mid(a, b - a));
    text_interface.setSelection(0, int(a), int(b));
    ASSERT_EQ(view_->SelectedText(), whole.mid(a, b - a));
    int start = -1;
    int end = -1;
    text_interface.selection(0, &start, &end);
    ASSERT_EQ(start, a);
    ASSERT_EQ(end, b);
    ASSERT_EQ(text_interface.cursorPosition(), b);
  }
  for (int i = 0; i < 20; ++i) {
    const auto at = static_cast<int>(boundary(random() % whole.size()));
    text_interface.setCursorPosition(at);
    ASSERT_EQ(text_interface.selectionCount(), 0);
    QTest::keyClick(view_, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(text_interface.selectionCount(), 1);
    ASSERT_EQ(text_interface.cursorPosition(), at + (whole[at].isHighSurrogate() ? 2 : 1));
  }
}

}  // namespace
}  // namespace vkprobe::exchange
