/*
 * Shows the journal as a two-level tree, a top row for a call with its hops below, and finds a
 * row's hop in the journal again. Rows keep serials, not pointers, because the journal drops its
 * oldest hops. AddHop drives the rest: it removes the rows of dropped hops, appends the new one,
 * has Renew rebuild the call's row from the journal, and then filters both rows. The filter reads
 * flags stored on the rows, so SetFilter can run without the journal. All this relies on serials
 * rising from the journal's front to its back.
 */
#include "exchange/call_list.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QStyledItemDelegate>
#include <algorithm>

#include "exchange/har_open.h"
#include "exchange/hop_text.h"
#include "ui/box_frame.h"

namespace vkprobe::exchange {

namespace {

// What a row keeps of the journal: the hop it shows (a call row: its call's last), its call,
// and the facts the filter reads.
constexpr int kHopRole = Qt::UserRole;
constexpr int kCallRole = Qt::UserRole + 1;
constexpr int kApiRole = Qt::UserRole + 2;       // call rows
constexpr int kRedirectRole = Qt::UserRole + 3;  // hop rows

// An address cut short keeps its host and its path's end.
class MiddleElided : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideMiddle;
  }
};

// What the status column has room for.
constexpr char16_t kStatusRoom[] = u"200, ошибка API 100: …";

// The base colour's lightness below which a palette counts as dark.
constexpr int kDarkBase = 128;

// fromMSecsSinceEpoch gives local time, so the row follows the user's clock; what is below a
// millisecond is cut off.
QString Time(std::chrono::system_clock::time_point at) {
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch());
  return QDateTime::fromMSecsSinceEpoch(since_epoch.count())
      .toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Dividing as a double keeps the fraction, and the locale gives it a decimal comma: 12345
// microseconds become "12,3".
QString Milliseconds(std::chrono::microseconds duration) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  return russian.toString(static_cast<double>(duration.count()) / 1000.0, 'f', 1);
}

void AlignNumbers(QTreeWidgetItem& row) {
  for (const int column : {kStatus, kDuration, kHeadSize, kBodySize}) {
    row.setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
}

void SetStatus(QTreeWidgetItem& row, const HopSummary& summary, const QPalette& palette) {
  row.setForeground(kStatus, StatusColour(summary.outcome, palette));
}

}  // namespace

QStringList ColumnTitles() {
  return {QStringLiteral("Время"),  QStringLiteral("Метод"),     QStringLiteral("Адрес"),
          QStringLiteral("Статус"), QStringLiteral("Длит., мс"), QStringLiteral("Заголовки, Б"),
          QStringLiteral("Тело, Б")};
}

// A failure replaces the code, while an API error is appended to whatever is there: status 200
// with the error code 5 and the message "x" gives "200, ошибка API 5: x". A negative status stands
// for no code and adds nothing.
QString StatusText(const HopSummary& hop) {
  QString text;
  if (hop.status >= 0) text = QString::number(hop.status);
  if (hop.failed) text = QStringLiteral("ошибка");
  if (hop.api_error) {
    text += QStringLiteral(", ошибка API");
    if (!hop.api_error->code.empty()) text += u' ' + BytesAsText(hop.api_error->code);
    const std::string& message = hop.api_error->message;
    if (!message.empty()) text += QStringLiteral(": ") + BytesAsText(message);
  }
  return text;
}

QString StatusTip(const QString& status, const HopSummary& summary, const http::Hop& hop) {
  QString tip = status;
  if (summary.api_error) {
    const std::string hint = request::ServiceErrorHint(*summary.api_error);
    if (!hint.empty()) tip += u'\n' + BytesAsText(hint);
  }
  if (!hop.error.empty()) tip += u'\n' + BytesAsText(hop.error);
  return tip;
}

// The shade follows the palette's own base colour: a lightness of 30 counts as dark and takes the
// pale colours, 255 takes the deep ones. kNone leaves the switch and gets the plain text colour.
QColor StatusColour(Outcome outcome, const QPalette& palette) {
  const bool dark = palette.color(QPalette::Base).lightness() < kDarkBase;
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

QStringList HopRow(const http::Hop& hop) {
  QStringList row(kColumnCount);
  row[kTime] = Time(hop.started) + ImportMark(hop);
  row[kMethod] = BytesAsText(hop.method);
  row[kUrl] = BytesAsText(hop.url);
  row[kStatus] = StatusText(SummarizeHop(hop));
  row[kDuration] = Milliseconds(hop.duration);
  // Without a final answer both sizes stay blank, so that they are not read as an answer of 0
  // bytes.
  if (hop.Final()) {
    row[kHeadSize] = QString::number(hop.answer_head_size);
    row[kBodySize] = QString::number(hop.body_size);
  }
  return row;
}

// The time, address and fallback method come from the call's first hop, the status from its last:
// a call redirected from A to B shows A's address with B's status. The duration and sizes are the
// summary's figures for the call.
QStringList CallRow(const CallSummary& call, const http::Hop& first) {
  QStringList row(kColumnCount);
  row[kTime] = Time(first.started) + ImportMark(first);
  row[kMethod] = BytesAsText(call.api_method.empty() ? first.method : call.api_method);
  row[kUrl] = BytesAsText(first.url);
  row[kStatus] = StatusText(call.last);
  row[kDuration] = Milliseconds(call.total);
  if (call.last.status >= 0) {
    row[kHeadSize] = QString::number(call.head_size);
    row[kBodySize] = QString::number(call.body_size);
  }
  return row;
}

CallList::CallList(const http::Journal& journal, SignatureOf signature_of)
    : journal_(journal), signature_of_(std::move(signature_of)) {
  setColumnCount(kColumnCount);
  setHeaderLabels(ColumnTitles());
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Its frame marks the focus, as every view of the window does.
  ui::FrameOnDevicePixels(*this);
  // As wide as their texts, so that every column has room in a window as narrow as a screen
  // at scale 2 leaves; the address takes what is left.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setSectionResizeMode(kUrl, QHeaderView::Stretch);
  // The status has room for a code and the start of an API error, which its tip holds whole,
  // so that a long error message leaves the address its room.
  header()->setSectionResizeMode(kStatus, QHeaderView::Interactive);
  // Interactive columns don't size themselves, so the starting width is measured here from a
  // sample text in the list's font.
  header()->resizeSection(kStatus,
                          fontMetrics().horizontalAdvance(QString::fromUtf16(kStatusRoom)));
  setItemDelegateForColumn(kUrl, new MiddleElided(this));
  headerItem()->setToolTip(kDuration, QStringLiteral("Длительность, мс"));
  headerItem()->setToolTip(kHeadSize, QStringLiteral("Размер заголовков ответа, байт"));
  headerItem()->setToolTip(kBodySize, QStringLiteral("Размер тела ответа, байт"));
}

// `hop` should be in the journal already, because Renew reads the call's hops from there and not
// from the rows. Dropping comes first, so that NewestCall can't return a row that is then deleted.
void CallList::AddHop(const http::Hop& hop) {
  DropGoneHops();
  QTreeWidgetItem* call_row = NewestCall();
  // Only the last call row is compared, so a hop joins a call's row just when that call is still
  // the newest; otherwise it starts a new row.
  if (!call_row || call_row->data(0, kCallRole).toULongLong() != hop.call) {
    call_row = new QTreeWidgetItem;
    call_row->setData(0, kCallRole, QVariant::fromValue(hop.call));
    addTopLevelItem(call_row);
  }
  auto* hop_row = new QTreeWidgetItem(HopRow(hop));
  hop_row->setData(0, kHopRole, QVariant::fromValue(hop.serial));
  hop_row->setData(0, kCallRole, QVariant::fromValue(hop.call));
  const HopSummary summary = SummarizeHop(hop);
  hop_row->setData(0, kRedirectRole, summary.outcome == Outcome::kRedirect);
  AlignNumbers(*hop_row);
  SetStatus(*hop_row, summary, palette());
  hop_row->setToolTip(kStatus, StatusTip(hop_row->text(kStatus), summary, hop));
  call_row->addChild(hop_row);
  Renew(*call_row);
  // A chain shows its hops; a call of one hop needs no opening.
  if (call_row->childCount() == 2) call_row->setExpanded(true);
  // This comes after Renew, which sets the API flag read here, and after both rows are in the
  // tree, since setHidden has no effect on an item outside one.
  ApplyFilter(*call_row);
  ApplyFilter(*hop_row);
}

// A binary search, valid because serials rise. lower_bound gives the first hop not below the
// serial, so the equality test is what detects a dropped one: with 5, 6 and 7 held, serial 3 lands
// on 5 and the result is null. The pointer leads into the journal and must not be kept once that
// hop may be dropped.
const http::Hop* CallList::HopOf(const QTreeWidgetItem* row) const {
  if (!row) return nullptr;
  const std::uint64_t serial = row->data(0, kHopRole).toULongLong();
  const std::deque<http::Hop>& hops = journal_.Hops();
  const auto hop =
      std::lower_bound(hops.begin(), hops.end(), serial,
                       [](const http::Hop& h, std::uint64_t s) { return h.serial < s; });
  return hop != hops.end() && hop->serial == serial ? &*hop : nullptr;
}

QTreeWidgetItem* CallList::NewestCall() const {
  const int count = topLevelItemCount();
  return count > 0 ? topLevelItem(count - 1) : nullptr;
}

QTreeWidgetItem* CallList::NewestShownCall() const {
  for (int i = topLevelItemCount() - 1; i >= 0; --i) {
    if (!topLevelItem(i)->isHidden()) return topLevelItem(i);
  }
  return nullptr;
}

void CallList::SetFilter(Filter filter) {
  filter_ = filter;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem& call_row = *topLevelItem(i);
    ApplyFilter(call_row);
    for (int j = 0; j < call_row.childCount(); ++j) ApplyFilter(*call_row.child(j));
  }
}

// Rows go from the top, oldest first, and the work stops at the first call that keeps a hop, as
// later calls hold newer ones. With 8 the oldest serial held, a call with the hops 6, 7 and 8
// loses two rows and is renewed. An empty journal makes `oldest` 0, and as no serial is below
// that, nothing is removed.
void CallList::DropGoneHops() {
  const std::deque<http::Hop>& hops = journal_.Hops();
  const std::uint64_t oldest = hops.empty() ? 0 : hops.front().serial;
  while (QTreeWidgetItem* call_row = topLevelItem(0)) {
    bool dropped = false;
    while (call_row->childCount() > 0 &&
           call_row->child(0)->data(0, kHopRole).toULongLong() < oldest) {
      // takeChild hands the item over to the caller, so it must be deleted here.
      delete call_row->takeChild(0);
      dropped = true;
    }
    if (call_row->childCount() == 0) {
      delete takeTopLevelItem(0);
      continue;
    }
    if (dropped) Renew(*call_row);
    return;
  }
}

// Rebuilds the call's row from the hops the journal still holds. After a drop its time and address
// are therefore those of the oldest hop left, not of the call's true first one. When no hop is
// left, the row stays as it was.
void CallList::Renew(QTreeWidgetItem& call_row) {
  const std::uint64_t call = call_row.data(0, kCallRole).toULongLong();
  std::vector<const http::Hop*> hops;
  for (const http::Hop& hop : journal_.Hops()) {
    if (hop.call == call) hops.push_back(&hop);
  }
  if (hops.empty()) return;
  const CallSummary summary = SummarizeCall(hops, signature_of_(call));
  const QStringList texts = CallRow(summary, *hops.front());
  for (int column = 0; column < kColumnCount; ++column) {
    call_row.setText(column, texts[column]);
  }
  AlignNumbers(call_row);
  call_row.setToolTip(kStatus, StatusTip(texts[kStatus], summary.last, *hops.back()));
  // Storing the last hop's serial makes HopOf answer for a call row just as for a hop row.
  call_row.setData(0, kHopRole, QVariant::fromValue(hops.back()->serial));
  call_row.setData(0, kApiRole, summary.api);
  SetStatus(call_row, summary.last, palette());
}

// The two levels answer to different filters: kApiCalls can hide call rows only, and kNoRedirects
// hop rows only. A call row thus stays in view even when its redirect hops are hidden.
void CallList::ApplyFilter(QTreeWidgetItem& row) const {
  const bool call_row = row.parent() == nullptr;
  const bool hidden = call_row ? filter_ == kApiCalls && !row.data(0, kApiRole).toBool()
                               : filter_ == kNoRedirects && row.data(0, kRedirectRole).toBool();
  row.setHidden(hidden);
}

}  // namespace vkprobe::exchange
