// How the exchange list paints its rows: the status in the colour of how the hop ended, the
// address cut in its middle, the timing bar of each hop to one scale, and a selection that
// keeps every text and colour on it readable, on light and dark palettes alike.
#pragma once

#include <QColor>
#include <QPalette>
#include <QStyledItemDelegate>

#include "exchange/call_model.h"
#include "exchange/call_summary.h"

namespace vkprobe::exchange {

// Readable on the palette's base colour and on its selection (see Selection), light or dark;
// the text colour for kNone.
QColor StatusColour(Outcome outcome, const QPalette& palette);

enum class Phase { kConnect, kWait, kDownload };
// Set apart from the base colour and the selection as a graphic must be (3:1), and from each
// other.
QColor PhaseColour(Phase phase, const QPalette& palette);

// `palette` with a selection on which its text and the status colours read at 4.5:1, in the
// active and the inactive window.
QPalette Selection(QPalette palette);

class CallDelegate : public QStyledItemDelegate {
 public:
  // `model` is the list's, and outlives the delegate.
  CallDelegate(const CallModel& model, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  const CallModel& model_;
};

}  // namespace vkprobe::exchange
