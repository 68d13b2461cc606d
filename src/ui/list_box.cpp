#include "ui/list_box.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "error.h"
#include "ui/box_frame.h"
#include "ui/qt_text.h"
#include "ui/window_font.h"

namespace vkprobe::ui {

namespace {

// Every row the width of the box, so that the uniform size taken from the first item fits
// them all and nothing scrolls sideways.
class BoxWideDelegate : public QStyledItemDelegate {
 public:
  explicit BoxWideDelegate(QListWidget* list) : QStyledItemDelegate(list), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {list_->viewport()->width(), kTextHeight};
  }

 private:
  QListWidget* list_;
};

// The item's own bytes, beside the text it shows: a byte that is no UTF-8 shows as U+FFFD but
// is kept as it came.
constexpr int kBytesRole = Qt::UserRole;

void SetItem(QListWidgetItem& item, const std::string& text) {
  item.setText(ToQString(text));
  item.setData(kBytesRole, QByteArray::fromStdString(text));
}

std::string ItemBytes(const QListWidgetItem* item) {
  return item->data(kBytesRole).toByteArray().toStdString();
}

// The path's bytes of the one local file a drag carries, else the empty text: several files
// or a web address are no parameter set. Read from the address's percent-encoded bytes, since
// a file name that is no UTF-8 has no QString of its own.
std::string DraggedFile(const QMimeData* data) {
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  return QByteArray::fromPercentEncoding(urls.front().path(QUrl::FullyEncoded).toLatin1())
      .toStdString();
}

// Entering and moving (QDragEnterEvent is a QDragMoveEvent).
void AcceptFileDrag(QDragMoveEvent* event) {
  if (DraggedFile(event->mimeData()).empty()) {
    event->ignore();
  } else {
    event->acceptProposedAction();
  }
}

}  // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  setItemDelegate(new BoxWideDelegate(this));
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FrameOnDevicePixels(*this);
  setAcceptDrops(true);
}

int ListBox::ItemIndex() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.front());
}

std::string ListBox::Item(int index) const {
  if (index < 0 || index >= count()) {
    throw Error("List index out of bounds (" + std::to_string(index) + ")");
  }
  return ItemBytes(item(index));
}

void ListBox::Add(const std::string& text) {
  auto* added = new QListWidgetItem;
  SetItem(*added, text);
  addItem(added);
}

void ListBox::Replace(int index, const std::string& text) {
  SetItem(*item(index), text);
  setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void ListBox::Delete(int index) {
  delete takeItem(index);
  clearSelection();
  setCurrentIndex({});
}

std::vector<std::string> ListBox::Items() const {
  std::vector<std::string> items;
  items.reserve(count());
  for (int i = 0; i < count(); ++i) items.push_back(ItemBytes(item(i)));
  return items;
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  if (indexAt(event->position().toPoint()).isValid()) {
    QListWidget::mousePressEvent(event);
  } else {
    setFocus(Qt::MouseFocusReason);
  }
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

// Not the item view's own handling, which would move items around inside the list.
void ListBox::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void ListBox::dragMoveEvent(QDragMoveEvent* event) { AcceptFileDrag(event); }

void ListBox::dropEvent(QDropEvent* event) {
  const std::string path = DraggedFile(event->mimeData());
  if (path.empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  emit FileDropped(path);
}

}  // namespace vkprobe::ui
