// The answer tree, the colours and the comparison at their bound, a 1 MiB answer of the worst
// shapes: the time to build the tree and expand all of it on screen, to colour the indented
// text and paint it, and to compare two such answers that differ in one token and all through;
// then the process's peak resident memory.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <cstdio>
#include <string>

#include "answer_shapes.h"
#include "exchange/byte_view.h"
#include "exchange/call_diff.h"
#include "exchange/hop_view.h"
#include "peak_memory.h"

namespace {

// Makes its answers in memory and measures them in two parts. First one HopView, reused for each
// answer, shows the coloured text, then the tree, then the tree expanded, and each step starts
// from the state the step before left. Then pairs of answers go straight to ReadCall and DiffOf,
// without the window. The peak memory is read last, so it covers both parts together.
constexpr std::size_t kMiB = std::size_t{1} << 20;

vkprobe::http::Hop Answer(const char* content_type, std::string body) {
  vkprobe::http::Hop hop;
  hop.request = "POST /api.php HTTP/1.1\r\n\r\n";
  hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", content_type}}}};
  // The size is taken before the move, which leaves `body` with unspecified contents.
  hop.body_size = body.size();
  hop.body = std::move(body);
  return hop;
}

std::string ElementsXml(std::size_t size) {
  std::string xml = "<r>";
  while (xml.size() + 16 < size) xml += "<u a=\"1\">x</u>";
  return xml + "</r>";
}

double Ms(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vkprobe::exchange::HopView view;
  view.resize(900, 700);
  view.show();
  auto* tabs = view.findChild<QTabWidget*>();
  // Tabs count from 0, so this is the third; widgets on a tab that is not current are hidden and
  // would not be painted.
  tabs->setCurrentIndex(2);
  auto* as_tree = view.findChild<QCheckBox*>(QStringLiteral("body_as_tree"));
  auto* tree = view.findChild<QTreeView*>(QStringLiteral("answer_tree"));
  auto* expand_all = view.findChild<QPushButton*>(QStringLiteral("answer_tree_expand_all"));
  const struct {
    const char* shape;
    const char* type;
    std::string body;
  } answers[] = {
      {"zeros", "application/json", vkprobe::bench::AnswerOfShape("zeros", kMiB)},
      {"nested", "application/json", vkprobe::bench::AnswerOfShape("nested", kMiB)},
      {"json-string", "application/json", vkprobe::bench::AnswerOfShape("json-string", kMiB)},
      {"xml-elements", "text/xml", ElementsXml(kMiB)},
  };
  std::printf("%-14s %10s %14s %18s %16s\n", "answer (1 MiB)", "tree ms", "expand all ms",
              "colours+paint ms", "rows expanded");
  for (const auto& answer : answers) {
    const vkprobe::http::Hop hop = Answer(answer.type, answer.body);
    QElapsedTimer timer;
    // Unticked before the clock starts, so that the first time is for the text and the later tick
    // is a real change.
    as_tree->setChecked(false);
    timer.start();
    view.Show(&hop, nullptr);
    QCoreApplication::processEvents();
    view.repaint();
    const double coloured = Ms(timer);
    timer.start();
    as_tree->setChecked(true);
    view.repaint();
    const double built = Ms(timer);
    timer.start();
    expand_all->click();
    view.repaint();
    const double expanded = Ms(timer);
    int rows = 0;
    // Walks the rows down the expanded tree, outside the timed steps, until the index is invalid.
    for (QModelIndex index = tree->model()->index(0, 0, {}); index.isValid();
         index = tree->indexBelow(index)) {
      ++rows;
    }
    std::printf("%-14s %10.0f %14.0f %18.0f %16d\n", answer.shape, built, expanded, coloured, rows);
    // `hop` ends with this pass, so the view lets go of it first.
    view.Show(nullptr, nullptr);
  }

  // Two answers of the most tokens: one token apart, and every other token apart (bounded).
  const std::string zeros = vkprobe::bench::AnswerOfShape("zeros", kMiB);
  std::string one_apart = zeros;
  one_apart[one_apart.find('0', one_apart.size() / 2)] = '1';
  std::string all_apart = zeros;
  bool change = false;
  for (char& c : all_apart) {
    // The flag flips only at a '0', since && stops early otherwise: 0,0,0,0 becomes 1,0,1,0.
    if (c == '0' && (change = !change)) c = '1';
  }
  const vkprobe::http::Hop base = Answer("application/json", zeros);
  for (const auto& [what, other] :
       {std::pair{"one token apart", &one_apart}, std::pair{"all through", &all_apart}}) {
    const vkprobe::http::Hop changed = Answer("application/json", *other);
    QElapsedTimer timer;
    timer.start();
    // Both answers are read anew in each pass, so the time printed covers two reads and the
    // comparison.
    const auto first = vkprobe::exchange::ReadCall({&base}, nullptr);
    const auto second = vkprobe::exchange::ReadCall({&changed}, nullptr);
    const auto diff = vkprobe::exchange::DiffOf(first.answer, second.answer);
    std::printf("compare, %-16s %8.0f ms  %zu tokens, %zu changes, %zu bytes of text\n", what,
                Ms(timer), first.answer.size(), diff.changes, diff.text.size());
  }
  std::printf("peak resident memory: %ld kB\n", vkprobe::bench::PeakResidentKb());
}
