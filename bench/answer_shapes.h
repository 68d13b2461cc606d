// The answers the window benchmarks show, by shape name, and a counter of a view's paints, so
// that a measure ends only once the new text is on screen.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstddef>
#include <string>

namespace vkprobe::bench {

// An answer of about `size` bytes: "json" (compact), "json-spaced" (a space after each comma),
// "letter", "lf", "ff", "controls", "crlf-lines", "line-separators" (U+2028), "words",
// "long-words", "json-string" (one JSON string of letters), "zeros" (a JSON array of zeros,
// the most lines indented) and "nested" (1048 blocks of 499 nested arrays, 1,046,953 bytes
// whatever `size` says: the answer that once froze the exchange window for 12 s).
std::string AnswerOfShape(const std::string& shape, std::size_t size);

class Paints : public QObject {
 public:
  explicit Paints(QWidget* viewport) { viewport->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

}  // namespace vkprobe::bench
