// The find bar of the hop view: finds a text in one view at a time (a text view, a view of
// bytes, or a tree's cells), ignoring case, and counts the matches ("2 из 5"). Next and previous go
// round; the match shown is the view's selection. Once given a search across every call, it
// offers "Во всех вызовах", which counts and steps through the matches of that search instead:
// they come in as the search goes on, the count ending in "…" until it is done.
// Esc closes the bar whenever the focus is in it, before any shortcut of the window sees the key.
//
// Its parts are reached by their object names: "find_text", "find_count", "find_across",
// "find_next", "find_previous" and "find_close".
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QWidget>
#include <functional>
#include <vector>

namespace vkprobe::exchange {

// Selects a match in `view` and scrolls it into view: from `begin` to `end` of a text view's
// text or a view of bytes' (as they count), or the cell of `item` in column `begin` of a tree.
void ShowFound(QWidget* view, std::size_t begin, std::size_t end, QTreeWidgetItem* item);

class FindBar : public QWidget {
 public:
  // Starts a search for a text, which then tells its matches by Found; an empty text stops it.
  using Search = std::function<void(const QString& needle)>;
  // Shows the match of that index in the last search.
  using ShowMatch = std::function<void(std::size_t index)>;

  explicit FindBar(QWidget* parent = nullptr);

  // The view to search, a QPlainTextEdit, a ByteView or a QTreeWidget, searched at once when the
  // bar is open; also called when the view's text has changed.
  void SetView(QWidget* view);
  // The search across every call, offered beside the search in the view.
  void SetSearchAcross(Search search, ShowMatch show);
  // The search across every call has found `count` matches so far; all of them when `done`.
  void Found(std::size_t count, bool done);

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

  bool Across() const { return across_->isChecked(); }
  void Find();
  void FindInView(const QString& needle);
  void Go(std::size_t index);
  void ShowCount();

  QLineEdit* text_;
  QLabel* count_;
  QCheckBox* across_;
  QPushButton* next_;
  QPushButton* previous_;
  QPushButton* close_;
  QPointer<QWidget> view_;
  std::vector<Match> matches_;
  // The matches found, in the view or across every call.
  std::size_t found_ = 0;
  std::size_t current_ = 0;
  bool done_ = true;
  Search search_across_;
  ShowMatch show_across_;
};

}  // namespace vkprobe::exchange
