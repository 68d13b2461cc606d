// The single-selection, unsorted list of parameter lines, with the selected index read the
// list-box way (-1 for none) and a double-click notification anywhere inside it. As in a
// native list box, a click below the last item keeps the selection, and every item is as wide
// as the box: a longer one is cut at the right edge, without an ellipsis or a scroll bar.
// Every item keeps the bytes it was given, shown as UTF-8 and given back as they were. A single
// local file dragged onto it can be dropped; the list itself is left to the handler.
#pragma once

#include <QListWidget>
#include <string>
#include <vector>

namespace vkprobe::ui {

class ListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit ListBox(QWidget* parent);

  // The selected row, -1 when none is.
  int ItemIndex() const;
  // The item's bytes; "List index out of bounds (<index>)" outside the list.
  std::string Item(int index) const;
  void Add(const std::string& text);
  void Replace(int index, const std::string& text);
  // Removes the item; no item is selected afterwards.
  void Delete(int index);
  std::vector<std::string> Items() const;

 signals:
  void DoubleClicked();
  // A file was dropped on the list: its path's bytes, also when they are no UTF-8.
  void FileDropped(const std::string& path);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace vkprobe::ui
