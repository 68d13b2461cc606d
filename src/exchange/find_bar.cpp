/*
 * Finds a text either in one view or, through callbacks given from outside, across every call. A
 * change of the text or of the box runs Find, which throws away the old result and starts again. A
 * search in the view fills matches_ at once, while a search across calls leaves matches_ empty and
 * reports totals through Found. Both keep found_ and current_, so Next, Previous and ShowCount
 * work the same for either, and Go picks the way to show a match.
 */
#include "exchange/find_bar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "exchange/byte_view.h"
#include "ui/object_name.h"

namespace vkprobe::exchange {

using ui::Named;

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
  text_ = Named(new QLineEdit, QStringLiteral("find_text"));
  text_->setAccessibleName(QStringLiteral("Искомый текст"));
  auto* label = new QLabel(QStringLiteral("&Найти:"));
  label->setBuddy(text_);
  // No name of its own: a screen reader names the count by what it says, "2 из 5".
  count_ = Named(new QLabel, QStringLiteral("find_count"));
  next_ = Named(new QPushButton(QStringLiteral("&Следующее")), QStringLiteral("find_next"));
  next_->setToolTip(QStringLiteral("Следующее совпадение (F3)"));
  previous_ =
      Named(new QPushButton(QStringLiteral("Пре&дыдущее")), QStringLiteral("find_previous"));
  previous_->setToolTip(QStringLiteral("Предыдущее совпадение (Shift+F3)"));
  close_ = Named(new QPushButton(QStringLiteral("Закрыть по&иск")), QStringLiteral("find_close"));
  across_ = Named(new QCheckBox(QStringLiteral("Во всех в&ызовах")), QStringLiteral("find_across"));
  across_->setToolTip(
      QStringLiteral("Адреса, запросы, поля форм, заголовки и тела ответов всех вызовов"));
  across_->hide();
  close_->setToolTip(QStringLiteral("Закрыть поиск (Esc)"));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  layout->addWidget(text_, 1);
  layout->addWidget(count_);
  layout->addWidget(across_);
  layout->addWidget(previous_);
  layout->addWidget(next_);
  layout->addWidget(close_);

  connect(text_, &QLineEdit::textChanged, this, &FindBar::Find);
  connect(across_, &QCheckBox::toggled, this, &FindBar::Find);
  // The returnPressed signal carries no modifiers, so Shift is read from the keyboard state to
  // tell backwards from forwards.
  connect(text_, &QLineEdit::returnPressed, this, [this] {
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
      Previous();
    } else {
      Next();
    }
  });
  connect(next_, &QPushButton::clicked, this, &FindBar::Next);
  connect(previous_, &QPushButton::clicked, this, &FindBar::Previous);
  connect(close_, &QPushButton::clicked, this, &FindBar::Close);
  // Hidden explicitly, because Find, Found, Next and Previous take isHidden() to mean that the bar
  // is closed.
  hide();
}

void FindBar::SetView(QWidget* view) {
  view_ = view;
  // Across every call, the view changes as the bar goes from match to match.
  if (!Across()) Find();
}

// The box stays hidden until both callbacks are set, since Go calls show_across_ unchecked once
// the box is ticked.
void FindBar::SetSearchAcross(Search search, ShowMatch show) {
  search_across_ = std::move(search);
  show_across_ = std::move(show);
  across_->show();
}

void FindBar::Open() {
  const bool was_open = isVisible();
  show();
  text_->setFocus(Qt::ShortcutFocusReason);
  text_->selectAll();
  // Find runs after show(), as it gives up while the bar is hidden. A bar already open keeps its
  // current match and only has its text selected again.
  if (!was_open) Find();
}

void FindBar::Close() {
  hide();
  // An empty needle stops a search still running. The text itself stays in the field, so the next
  // Open searches for it again.
  if (search_across_) search_across_({});
  matches_.clear();
  found_ = 0;
  if (view_) view_->setFocus(Qt::OtherFocusReason);
}

void FindBar::Next() {
  if (isHidden()) return Open();
  // Wraps from the last match to the first: at index 2 of 3, (2 + 1) % 3 is 0.
  if (found_ > 0) Go((current_ + 1) % found_);
}

void FindBar::Previous() {
  if (isHidden()) return Open();
  // found_ is added before 1 is taken away because the indexes are unsigned: at index 0 of 3, (0 +
  // 3 - 1) % 3 is 2, the last match.
  if (found_ > 0) Go((current_ + found_ - 1) % found_);
}

bool FindBar::event(QEvent* event) {
  // Taken here, Esc reaches keyPressEvent rather than a window shortcut on the same key.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    Close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FindBar::Find() {
  matches_.clear();
  found_ = 0;
  current_ = 0;
  done_ = true;
  const QString needle = text_->text();
  const bool open = !isHidden() && !needle.isEmpty();
  // Started again, or stopped for good.
  if (search_across_) search_across_(open && Across() ? needle : QString());
  if (!open || (!Across() && !view_)) {
    count_->clear();
    return;
  }
  if (Across()) {
    done_ = false;
    ShowCount();
    return;
  }
  FindInView(needle);
  found_ = matches_.size();
  if (found_ == 0) {
    ShowCount();
    return;
  }
  Go(0);
}

// `count` is the total so far, not an addition. Only the first matches to arrive move the view,
// and later reports just update the count: Found(3, false) shows "1 из 3…", then Found(5, true)
// shows "1 из 5". Reports that come after the box is cleared or the bar closed are dropped.
void FindBar::Found(std::size_t count, bool done) {
  if (!Across() || isHidden()) return;
  const bool first = found_ == 0 && count > 0;
  found_ = count;
  done_ = done;
  if (first) {
    Go(0);
  } else {
    ShowCount();
  }
}

void FindBar::FindInView(const QString& needle) {
  if (auto* edit = qobject_cast<QPlainTextEdit*>(view_)) {
    // The raw text has one character for each position of the document.
    const QString raw = edit->document()->toRawText();
    // Matches don't overlap: "aa" in "aaaa" is found at 0 and 2. The needle must not be empty, or
    // `at` would never advance; Find sees to that.
    for (qsizetype at = raw.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = raw.indexOf(needle, at + needle.size(), Qt::CaseInsensitive)) {
      const auto from = static_cast<std::size_t>(at);
      matches_.push_back({from, from + static_cast<std::size_t>(needle.size()), nullptr});
    }
  } else if (auto* bytes = qobject_cast<ByteView*>(view_)) {
    for (const ByteView::Span& span : bytes->Find(needle)) {
      matches_.push_back({span.begin, span.end, nullptr});
    }
  } else if (auto* tree = qobject_cast<QTreeWidget*>(view_)) {
    // A cell counts once however often it holds the text, row by row and then by column. The item
    // pointers hold only while the tree keeps its rows, so SetView must be called when they
    // change.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      for (int column = 0; column < tree->columnCount(); ++column) {
        if ((*it)->text(column).contains(needle, Qt::CaseInsensitive)) {
          matches_.push_back({static_cast<std::size_t>(column), 0, *it});
        }
      }
    }
  }
}

// `index` must be below found_; in a view that is also the size of matches_.
void FindBar::Go(std::size_t index) {
  current_ = index;
  if (Across()) {
    show_across_(index);
  } else {
    const Match& match = matches_[index];
    ShowFound(view_, match.at, match.end, match.item);
  }
  ShowCount();
}

void FindBar::ShowCount() {
  const QString more = done_ ? QString() : QStringLiteral("…");
  if (found_ == 0) {
    count_->setText(done_ ? QStringLiteral("Не найдено") : QStringLiteral("Поиск…"));
  } else {
    count_->setText(QStringLiteral("%1 из %2").arg(current_ + 1).arg(found_) + more);
  }
}

void ShowFound(QWidget* view, std::size_t begin, std::size_t end, QTreeWidgetItem* item) {
  if (auto* edit = qobject_cast<QPlainTextEdit*>(view)) {
    QTextCursor cursor(edit->document());
    // The first position sets the anchor and the second, with KeepAnchor, stretches the selection
    // to `end`.
    cursor.setPosition(static_cast<int>(begin));
    cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
  } else if (auto* bytes = qobject_cast<ByteView*>(view)) {
    bytes->Select(begin, end);
  } else if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
    tree->setCurrentItem(item, static_cast<int>(begin));
    tree->scrollToItem(item);
  }
}

}  // namespace vkprobe::exchange
