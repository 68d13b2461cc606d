// The answer body as a foldable tree of its JSON or XML, each value as written: a row per
// member, element, attribute and text, expanded and collapsed one at a time (the arrow keys,
// the mouse) or all at once, and buttons that copy the current row's value or its path. Built
// for answers up to kMaxTreeAnswer; above that, or for a body that is neither, it says why in
// place of the tree, and the text shows.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <string>

#include "http/journal.h"

namespace vkprobe::exchange {

class OutlineModel;

class AnswerTree : public QWidget {
 public:
  static constexpr std::size_t kMaxTreeAnswer = std::size_t{1} << 20;

  explicit AnswerTree(QWidget* parent = nullptr);
  ~AnswerTree() override;

  // Shows the tree of `hop`'s body (kept apart, so the hop may go), or why there is none.
  // Whether there is a tree.
  bool Show(const http::Hop& hop);
  void Clear();

 private:
  void CopyValue();
  void CopyPath();

  QLabel* note_;
  QTreeView* view_;
  QPushButton* expand_all_;
  QPushButton* collapse_all_;
  QPushButton* copy_value_;
  QPushButton* copy_path_;
  std::string body_;
  std::unique_ptr<OutlineModel> model_;
};

}  // namespace vkprobe::exchange
