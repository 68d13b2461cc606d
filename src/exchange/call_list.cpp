#include "exchange/call_list.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include "exchange/call_delegate.h"
#include "ui/box_frame.h"

namespace vkprobe::exchange {

namespace {

// What the message column has room for: the start of a message, which its tip holds whole, so
// that a long one leaves the address its room.
constexpr char16_t kMessageRoom[] = u"Incorrect signature…";
// The address the list has room for at first.
constexpr char16_t kUrlRoom[] = u"http://127.0.0.1:65535/api.php";

}  // namespace

// The rows the filter lets show, sorted by the column chosen; a call's hops stay in the order
// they went out whichever way the calls are sorted.
class CallList::Shown : public QSortFilterProxyModel {
 public:
  explicit Shown(CallModel& model, QObject* parent) : QSortFilterProxyModel(parent), model_(model) {
    setSourceModel(&model);
    setSortRole(kSortRole);
  }

  void SetFilter(const Filter& filter) {
    filter_ = filter;
    invalidateFilter();
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // The first click sorts upwards.
    if (role == Qt::InitialSortOrderRole) return Qt::AscendingOrder;
    return QSortFilterProxyModel::headerData(section, orientation, role);
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    return model_.Shows(model_.index(row, 0, parent), filter_);
  }

  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    if (left.parent().isValid()) {
      return (left.row() < right.row()) == (sortOrder() == Qt::AscendingOrder);
    }
    return QSortFilterProxyModel::lessThan(left, right);
  }

 private:
  const CallModel& model_;
  Filter filter_;
};

CallList::CallList(const http::Journal& journal, CallModel::SignatureOf signature_of)
    : model_(journal, std::move(signature_of)), shown_(new Shown(model_, this)) {
  setModel(shown_);
  setItemDelegate(new CallDelegate(model_, this));
  setPalette(Selection(palette()));
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAllColumnsShowFocus(true);
  // Its frame marks the focus, as every view of the window does.
  ui::FrameOnDevicePixels(*this);
  // In the order the hops went out until a header is clicked.
  header()->setSortIndicator(-1, Qt::AscendingOrder);
  setSortingEnabled(true);
  // As wide as their texts, the address taking what is left; where that is too little, as on
  // a screen at scale 2, FitColumns hides those that matter least.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setSectionResizeMode(kUrl, QHeaderView::Stretch);
  header()->setSectionResizeMode(kMessage, QHeaderView::Interactive);
  header()->resizeSection(kMessage,
                          fontMetrics().horizontalAdvance(QString::fromUtf16(kMessageRoom)));
  header()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header(), &QWidget::customContextMenuRequested, this, &CallList::ShowColumnMenu);

  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (keeping_) return;
    if (lost_) emit LostChanged(lost_ = false);
    Announce();
  });
}

void CallList::AddHop(const http::Hop& hop) {
  const bool follow = follow_ && (!currentIndex().isValid() || currentIndex() == NewestShownCall());
  KeepCurrent([&] { model_.AddHop(hop); });
  // A chain shows its hops; a call of one hop needs no opening.
  const QModelIndex call = model_.NewestCall();
  if (model_.rowCount(call) == 2) expand(shown_->mapFromSource(call));
  if (follow) GoToNewest();
  Announce();
}

void CallList::Clear() {
  KeepCurrent([&] { model_.Clear(); });
  if (lost_) emit LostChanged(lost_ = false);
  Announce();
}

void CallList::SetFilter(const Filter& filter) {
  KeepCurrent([&] { shown_->SetFilter(filter); });
  Announce();
}

void CallList::SetFollow(bool on) {
  follow_ = on;
  if (!on) return;
  GoToNewest();
  Announce();
}

const http::Hop* CallList::CurrentHop() const {
  return model_.HopAt(shown_->mapToSource(currentIndex()));
}

bool CallList::ShowHop(std::uint64_t serial) {
  const QModelIndex row = shown_->mapFromSource(model_.HopRowOf(serial));
  if (!row.isValid()) return false;
  expand(row.parent());
  setCurrentIndex(row);
  scrollTo(row);
  return true;
}

QSize CallList::sizeHint() const {
  int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < kColumnCount; ++column) {
    if (isColumnHidden(column)) continue;
    width += column == kUrl ? fontMetrics().horizontalAdvance(QString::fromUtf16(kUrlRoom)) +
                                  2 * fontMetrics().averageCharWidth()
             : column == kMessage
                 ? header()->sectionSize(kMessage)
                 : std::max(header()->sectionSizeHint(column), sizeHintForColumn(column));
  }
  return {width, QTreeView::sizeHint().height()};
}

void CallList::FitColumns(int width) {
  for (const int column : {kHeadSize, kBodySize, kTime, kDuration}) {
    if (sizeHint().width() <= width) return;
    ShowColumn(column, false);
  }
}

void CallList::showEvent(QShowEvent* event) {
  QTreeView::showEvent(event);
  // Rows are laid out once the list is shown; the newest chosen while it was hidden comes
  // into view then.
  QTimer::singleShot(0, this, [this] {
    if (currentIndex().isValid()) scrollTo(currentIndex());
  });
}

void CallList::changeEvent(QEvent* event) {
  QTreeView::changeEvent(event);
  // The selection's colours follow the base and text colours the list has from its window.
  if (event->type() == QEvent::PaletteChange && !repaletting_) {
    repaletting_ = true;
    setPalette(Selection(palette()));
    repaletting_ = false;
  }
}

void CallList::KeepCurrent(const std::function<void()>& change) {
  const QPersistentModelIndex chosen(shown_->mapToSource(currentIndex()));
  const bool had = chosen.isValid();
  keeping_ = true;
  change();
  const QModelIndex now = shown_->mapFromSource(chosen);
  if (now != currentIndex()) {
    if (now.isValid()) {
      setCurrentIndex(now);
    } else {
      selectionModel()->clear();
    }
  }
  keeping_ = false;
  if (had && !chosen.isValid() && !lost_) emit LostChanged(lost_ = true);
}

QModelIndex CallList::NewestShownCall() const {
  for (int row = model_.rowCount() - 1; row >= 0; --row) {
    const QModelIndex shown = shown_->mapFromSource(model_.index(row, 0));
    if (shown.isValid()) return shown;
  }
  return {};
}

void CallList::GoToNewest() {
  const QModelIndex newest = NewestShownCall();
  if (!newest.isValid()) return;
  keeping_ = true;
  setCurrentIndex(newest);
  keeping_ = false;
  scrollTo(newest);
}

void CallList::Announce() {
  const http::Hop* hop = CurrentHop();
  const std::uint64_t serial = hop ? hop->serial : 0;
  if (serial == announced_) return;
  announced_ = serial;
  emit CurrentHopChanged();
}

void CallList::ShowColumnMenu(const QPoint& at) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("column_menu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QStringList titles = ColumnTitles();
  for (int column = 0; column < kColumnCount; ++column) {
    // The address is what a row is.
    if (column == kUrl) continue;
    QAction* action = menu->addAction(titles[column]);
    action->setCheckable(true);
    action->setChecked(!isColumnHidden(column));
    connect(action, &QAction::toggled, this, [this, column](bool on) { ShowColumn(column, on); });
  }
  menu->popup(header()->viewport()->mapToGlobal(at));
}

void CallList::ShowColumn(int column, bool on) {
  setColumnHidden(column, !on);
  int first = 0;
  while (first < kColumnCount - 1 && isColumnHidden(first)) ++first;
  setTreePosition(first);
}

}  // namespace vkprobe::exchange
