#include "exchange/call_delegate.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace vkprobe::exchange {

namespace {

// The base colour's lightness below which a palette counts as dark.
constexpr int kDarkBase = 128;
// What the timing column has room for, in average characters.
constexpr int kBarChars = 10;

bool Dark(const QPalette& palette) { return palette.color(QPalette::Base).lightness() < kDarkBase; }

}  // namespace

QColor StatusColour(Outcome outcome, const QPalette& palette) {
  const bool dark = Dark(palette);
  switch (outcome) {
    case Outcome::kSuccess:
      return dark ? QColor(0x7e, 0xe7, 0x87) : QColor(0x11, 0x63, 0x29);
    case Outcome::kRedirect:
      return dark ? QColor(0xa5, 0xd6, 0xff) : QColor(0x05, 0x50, 0xae);
    case Outcome::kError:
      return dark ? QColor(0xff, 0xa1, 0x98) : QColor(0xb3, 0x1d, 0x28);
    case Outcome::kNone:
      break;
  }
  return palette.color(QPalette::Text);
}

QColor PhaseColour(Phase phase, const QPalette& palette) {
  const bool dark = Dark(palette);
  switch (phase) {
    case Phase::kConnect:
      return dark ? QColor(0xd2, 0x99, 0x22) : QColor(0x9a, 0x67, 0x00);
    case Phase::kWait:
      return dark ? QColor(0x58, 0xa6, 0xff) : QColor(0x09, 0x69, 0xda);
    case Phase::kDownload:
      break;
  }
  return dark ? QColor(0x3f, 0xb9, 0x50) : QColor(0x1a, 0x7f, 0x37);
}

QPalette Selection(QPalette palette) {
  // A light tint of blue on a light base, a deep one on a dark base: the platform's saturated
  // blue under white text reads at less than 4.5:1 and swallows the status colours.
  const QColor fill = Dark(palette) ? QColor(0x1d, 0x3b, 0x5c) : QColor(0xcc, 0xe8, 0xff);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, fill);
    palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
  }
  return palette;
}

CallDelegate::CallDelegate(const CallModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void CallDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // An address cut short keeps its host and its path's end.
  if (index.column() == kUrl) option->textElideMode = Qt::ElideMiddle;
  if (index.column() == kStatus) {
    const QColor colour =
        StatusColour(static_cast<Outcome>(index.data(kOutcomeRole).toInt()), option->palette);
    // Selected too, where the style paints in the highlighted text's colour.
    option->palette.setColor(QPalette::Text, colour);
    option->palette.setColor(QPalette::HighlightedText, colour);
  }
}

void CallDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const std::chrono::microseconds scale = model_.Longest();
  if (index.column() != kTiming || scale.count() <= 0) return;
  const QVariantList ends = index.data(kPhasesRole).toList();
  const int margin = option.fontMetrics.averageCharWidth() / 2;
  const QRect room =
      option.rect.adjusted(margin, option.rect.height() / 4, -margin, -option.rect.height() / 4);
  const auto x = [&](const QVariant& end) {
    return room.left() +
           static_cast<int>(static_cast<double>(room.width()) * end.toLongLong() / scale.count());
  };
  painter->save();
  int from = room.left();
  const Phase phases[] = {Phase::kConnect, Phase::kWait, Phase::kDownload};
  for (int i = 0; i < 3; ++i) {
    const int to = x(ends[i]);
    // A phase that took any time at all shows, however short next to the longest hop.
    const bool took = ends[i].toLongLong() > (i == 0 ? 0 : ends[i - 1].toLongLong());
    const int width = took ? std::max(to - from, 1) : 0;
    if (width > 0) {
      painter->fillRect(QRect(from, room.top(), width, room.height()),
                        PhaseColour(phases[i], option.palette));
    }
    from += width;
  }
  painter->restore();
}

QSize CallDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (index.column() == kTiming) size.setWidth(option.fontMetrics.averageCharWidth() * kBarChars);
  return size;
}

}  // namespace vkprobe::exchange
