// The find bar of the hop view: finds a text in one view at a time (a text view, a view of
// bytes, or a tree's cells), ignoring case, and counts the matches ("2 из 5"). Next and previous go
// round; the match shown is the view's selection. Esc closes the bar whenever the focus is in it,
// before any shortcut of the window sees the key.
//
// Its parts are reached by their object names: "find_text", "find_count", "find_next",
// "find_previous" and "find_close".
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QWidget>
#include <vector>

namespace vkprobe::exchange {

class FindBar : public QWidget {
 public:
  explicit FindBar(QWidget* parent = nullptr);

  // The view to search, a QPlainTextEdit, a ByteView or a QTreeWidget, searched at once when the
  // bar is open; also called when the view's text has changed.
  void SetView(QWidget* view);

  // Shows the bar with the focus in its text, all of it selected.
  void Open();
  // Hides it and gives the focus back to the view.
  void Close();
  // The next or previous match; open the bar first when it is closed.
  void Next();
  void Previous();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Match {
    std::size_t at;  // where a text view's match begins, or a tree's column
    std::size_t end;
    QTreeWidgetItem* item;
  };

  void Search();
  void Go(std::size_t index);

  QLineEdit* text_;
  QLabel* count_;
  QPushButton* next_;
  QPushButton* previous_;
  QPushButton* close_;
  QPointer<QWidget> view_;
  std::vector<Match> matches_;
  std::size_t current_ = 0;
};

}  // namespace vkprobe::exchange
