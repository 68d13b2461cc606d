/*
 * Keeps the parameter lines in a single-selection list and converts between the 8-bit strings of
 * its callers and the widget's Unicode text. Rows are numbered from 0, with -1 for no selection.
 * The widget's items are the only store, so Items() reads them afresh in display order.
 */
#include "main/list_box.h"

#include <QStyledItemDelegate>

#include "error.h"
#include "main/qt_text.h"
#include "main/window_font.h"

namespace vkprobe::ui {

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kTextHeight};
  }
};

}  // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The base class handles a double click before DoubleClicked is emitted; without this it would
  // open its own in-place editor.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  setItemDelegate(new FixedHeightDelegate(this));
}

int ListBox::ItemIndex() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.front());
}

std::string ListBox::Item(int index) const {
  if (index < 0 || index >= count()) {
    throw Error("List index out of bounds (" + std::to_string(index) + ")");
  }
  return ToAnsi(item(index)->text());
}

void ListBox::Add(const std::string& text) { addItem(ToQString(text)); }

void ListBox::Replace(int index, const std::string& text) {
  item(index)->setText(ToQString(text));
  setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void ListBox::Delete(int index) {
  // takeItem gives up ownership, hence the delete. Qt may then make a neighbouring row current,
  // which the next two calls undo.
  delete takeItem(index);
  clearSelection();
  setCurrentIndex({});
}

std::vector<std::string> ListBox::Items() const {
  std::vector<std::string> items;
  items.reserve(count());
  for (int i = 0; i < count(); ++i) items.push_back(ToAnsi(item(i)->text()));
  return items;
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

}  // namespace vkprobe::ui
