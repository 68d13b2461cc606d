#include "exchange/compare_window.h"

#include <QFormLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include "exchange/call_diff.h"
#include "exchange/call_summary.h"
#include "exchange/hop_text.h"
#include "ui/taskbar.h"

namespace vkprobe::exchange {

namespace {

// "№ 3 · POST getProfiles · 200", the call as the list names it.
QString CallLabel(std::uint64_t call, const CallSummary& summary, const http::Hop& first) {
  QString label = QStringLiteral("№ %1 · ").arg(call) + BytesAsText(first.method) + u' ';
  label += summary.api_method.empty() ? BytesAsText(first.url) : BytesAsText(summary.api_method);
  if (summary.last.status >= 0) label += QStringLiteral(" · %1").arg(summary.last.status);
  if (summary.last.failed) label += QStringLiteral(" · ошибка");
  return label;
}

}  // namespace

CompareWindow::CompareWindow(const http::Journal& journal, SignatureOf signature_of,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), journal_(journal), signature_of_(std::move(signature_of)) {
  setWindowTitle(QStringLiteral("Сравнение вызовов"));
  setObjectName(QStringLiteral("compare_window"));
  first_ = new QComboBox;
  first_->setObjectName(QStringLiteral("compare_first"));
  second_ = new QComboBox;
  second_->setObjectName(QStringLiteral("compare_second"));
  auto* choice = new QFormLayout;
  const auto add_choice = [choice](const QString& text, QComboBox* box) {
    auto* label = new QLabel(text);
    label->setBuddy(box);
    choice->addRow(label, box);
  };
  add_choice(QStringLiteral("&Первый вызов:"), first_);
  add_choice(QStringLiteral("&Второй вызов:"), second_);

  lines_ = new ByteView(QStringLiteral("Различия строк запроса"));
  lines_->setObjectName(QStringLiteral("compare_lines"));
  digest_input_ = new ByteView(QStringLiteral("Различия входа MD5, секрет скрыт"));
  digest_input_->setObjectName(QStringLiteral("compare_digest_input"));
  answer_ = new ByteView(QStringLiteral("Различия ответов"));
  answer_->setObjectName(QStringLiteral("compare_answer"));
  tabs_ = new QTabWidget;
  tabs_->addTab(lines_, QString());
  tabs_->addTab(digest_input_, QString());
  tabs_->addTab(answer_, QString());

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(choice);
  layout->addWidget(new QLabel(QStringLiteral("«-» — только в первом, «+» — только во втором.")));
  layout->addWidget(tabs_);
  resize(640, 480);

  connect(first_, &QComboBox::currentIndexChanged, this, &CompareWindow::Compare);
  connect(second_, &QComboBox::currentIndexChanged, this, &CompareWindow::Compare);
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
}

void CompareWindow::Open(std::uint64_t selected) {
  {
    const QSignalBlocker first_blocked(first_);
    const QSignalBlocker second_blocked(second_);
    first_->clear();
    second_->clear();
    std::vector<std::uint64_t> calls;
    for (const http::Hop& hop : journal_.Hops()) {
      if (calls.empty() || calls.back() != hop.call) calls.push_back(hop.call);
    }
    for (const std::uint64_t call : calls) {
      const std::vector<const http::Hop*> hops = HopsOf(call);
      const QString label =
          CallLabel(call, SummarizeCall(hops, signature_of_(call)), *hops.front());
      first_->addItem(label, QVariant::fromValue(call));
      second_->addItem(label, QVariant::fromValue(call));
    }
    int at = second_->findData(QVariant::fromValue(selected));
    if (at < 0) at = second_->count() - 1;
    // The selected call and the one before it; the first two when the first is selected.
    const int before = at > 0 ? at - 1 : 0;
    if (at == before && second_->count() > 1) at = 1;
    first_->setCurrentIndex(before);
    second_->setCurrentIndex(at);
  }
  Compare();
  ui::BringBack(*this);
}

std::vector<const http::Hop*> CompareWindow::HopsOf(std::uint64_t call) const {
  std::vector<const http::Hop*> hops;
  for (const http::Hop& hop : journal_.Hops()) {
    if (hop.call == call) hops.push_back(&hop);
  }
  return hops;
}

void CompareWindow::Compare() {
  const auto read = [this](QComboBox* box) -> std::optional<ComparedCall> {
    if (box->currentIndex() < 0) return std::nullopt;
    const auto call = box->currentData().value<std::uint64_t>();
    const std::vector<const http::Hop*> hops = HopsOf(call);
    if (hops.empty()) return std::nullopt;  // dropped from the journal since
    return ReadCall(hops, signature_of_(call));
  };
  const std::optional<ComparedCall> first = read(first_);
  const std::optional<ComparedCall> second = read(second_);
  const struct {
    ByteView* view;
    QString title;
    std::vector<std::string> ComparedCall::*items;
  } sections[] = {{lines_, QStringLiteral("&Строки запроса"), &ComparedCall::lines},
                  {digest_input_, QStringLiteral("Вход &MD5"), &ComparedCall::digest_input},
                  {answer_, QStringLiteral("&Ответ"), &ComparedCall::answer}};
  for (int i = 0; i < 3; ++i) {
    const auto& section = sections[i];
    if (!first || !second) {
      section.view->SetText("[вызова уже нет в журнале]\n");
      tabs_->setTabText(i, section.title);
      continue;
    }
    std::string text;
    if (section.view == answer_) {
      for (const std::string& note : {first->answer_note, second->answer_note}) {
        if (!note.empty()) text += "[" + note + "]\n";
      }
    }
    if (section.view == digest_input_ &&
        (first->digest_input.empty() || second->digest_input.empty())) {
      text += "[не запрос к API: подписи нет]\n";
    }
    const DiffText diff = DiffOf((*first).*section.items, (*second).*section.items);
    section.view->SetText(text + diff.text);
    tabs_->setTabText(i, section.title + QStringLiteral(" · изменений: %1").arg(diff.changes));
  }
}

}  // namespace vkprobe::exchange
