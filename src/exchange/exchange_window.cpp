#include "exchange/exchange_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "exchange/hop_text.h"
#include "http/curl_command.h"
#include "ui/memo.h"
#include "ui/qt_text.h"
#include "ui/taskbar.h"
#include "ui/window_font.h"

namespace vkprobe::exchange {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 540;

QString SignatureText(const request::Signature& signature) {
  QString text = QStringLiteral("sig = MD5 от частей подряд, без разделителей:\n\n");
  for (std::size_t i = 0; i < signature.parts.size(); ++i) {
    QString label = QStringLiteral("строка %1").arg(i);
    if (i == 0) label = QStringLiteral("user_id");
    if (i == signature.SecretSlot()) label = QStringLiteral("секрет");
    text += label + QStringLiteral(":\t") + BytesAsText(signature.parts[i]) + u'\n';
  }
  text += QStringLiteral("\nВход MD5:\t") + BytesAsText(request::DigestInputText(signature));
  text += QStringLiteral("\nsig:\t") + BytesAsText(signature.sig) + u'\n';
  return text;
}

QPlainTextEdit* BytesView() {
  auto* view = new QPlainTextEdit;
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  return view;
}

}  // namespace

ExchangeWindow::ExchangeWindow(http::Journal& journal)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      journal_(journal) {
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("Обмен с сервером"));
  setFont(ui::WindowFont());
  resize(kWidth, kHeight);

  hop_list = new QTreeWidget;
  hop_list->setColumnCount(kColumnCount);
  hop_list->setHeaderLabels(ColumnTitles());
  hop_list->setRootIsDecorated(false);
  hop_list->setUniformRowHeights(true);
  hop_list->setSelectionMode(QAbstractItemView::SingleSelection);
  hop_list->header()->setStretchLastSection(false);
  hop_list->header()->setSectionResizeMode(kUrl, QHeaderView::Stretch);

  request_text = BytesView();
  answer_head_text = BytesView();
  // The answer box's kind of view, which keeps up with any text the body gives: it lays out
  // only what it shows. Wrapped, so that a body of one long line can be read.
  body_text = ui::NewMemo(nullptr);
  body_text->setReadOnly(true);
  body_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  signature_text = BytesView();
  body_as_received = new QCheckBox(QStringLiteral("Как получено, без форматирования"));

  body_page = new QWidget;
  auto* body_layout = new QVBoxLayout(body_page);
  body_layout->addWidget(body_as_received);
  body_layout->addWidget(body_text);

  tabs = new QTabWidget;
  tabs->addTab(request_text, QStringLiteral("Запрос"));
  tabs->addTab(answer_head_text, QStringLiteral("Заголовки ответа"));
  tabs->addTab(body_page, QStringLiteral("Тело ответа"));
  tabs->addTab(signature_text, QStringLiteral("Подпись"));

  copy_curl = new QPushButton(QStringLiteral("Копировать как curl"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(copy_curl);

  auto* details = new QWidget;
  auto* details_layout = new QVBoxLayout(details);
  details_layout->setContentsMargins(0, 0, 0, 0);
  details_layout->addWidget(tabs);
  details_layout->addLayout(buttons);

  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(hop_list);
  splitter->addWidget(details);
  splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Запросы к серверу и ответы, последний внизу:")));
  layout->addWidget(splitter);

  connect(hop_list, &QTreeWidget::currentItemChanged, this, [this] {
    details_stale_ = true;
    if (isVisible()) ShowSelected();
  });
  connect(tabs, &QTabWidget::currentChanged, this, [this] {
    if (body_stale_ && tabs->currentWidget() == body_page) ShowBody();
  });
  connect(body_as_received, &QCheckBox::toggled, this, &ExchangeWindow::ShowBody);
  connect(copy_curl, &QPushButton::clicked, this, &ExchangeWindow::CopyCurl);

  for (const http::Hop& hop : journal_.Hops()) AddRow(hop);
  if (hop_list->topLevelItemCount() > 0) {
    hop_list->setCurrentItem(hop_list->topLevelItem(hop_list->topLevelItemCount() - 1));
  }
  journal_.OnHopEnded([this](const http::Hop& hop) { HopEnded(hop); });
}

ExchangeWindow::~ExchangeWindow() {
  journal_.OnHopEnded(nullptr);
  // The views emit while the base class deletes them, when nothing of this class is left.
  hop_list->disconnect(this);
  tabs->disconnect(this);
}

void ExchangeWindow::Open() {
  show();
  raise();
  activateWindow();
}

void ExchangeWindow::SignedCall(std::uint64_t call, request::Signature signature) {
  signatures_.insert_or_assign(call, std::move(signature));
}

void ExchangeWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The main window's entry stands for the program, as for the login window.
  QTimer::singleShot(0, this, [this] { ui::KeepOffTaskbar(*this); });
  if (details_stale_) ShowSelected();
}

void ExchangeWindow::AddRow(const http::Hop& hop) {
  auto* item = new QTreeWidgetItem(RowOf(hop));
  for (const int column : {kStatus, kDuration, kSize}) {
    item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (!hop.error.empty()) item->setToolTip(kStatus, BytesAsText(hop.error));
  hop_list->addTopLevelItem(item);
}

void ExchangeWindow::HopEnded(const http::Hop& hop) {
  std::erase_if(signatures_,
                [&](const auto& entry) { return entry.first < journal_.Hops().front().call; });
  // The journal has dropped its oldest hop when it was full; the rows follow it.
  if (hop_list->topLevelItemCount() == static_cast<int>(http::Journal::kMaxHops)) {
    delete hop_list->takeTopLevelItem(0);
  }
  AddRow(hop);
  QTreeWidgetItem* newest = hop_list->topLevelItem(hop_list->topLevelItemCount() - 1);
  hop_list->setCurrentItem(newest);
  hop_list->scrollToItem(newest);
}

const http::Hop* ExchangeWindow::Selected() const {
  const int row = hop_list->indexOfTopLevelItem(hop_list->currentItem());
  if (row < 0 || row >= static_cast<int>(journal_.Hops().size())) return nullptr;
  return &journal_.Hops()[static_cast<std::size_t>(row)];
}

void ExchangeWindow::ShowSelected() {
  details_stale_ = false;
  const http::Hop* hop = Selected();
  copy_curl->setEnabled(hop && !http::WhyNoCurlCommand(*hop));
  if (!hop) {
    request_text->clear();
    answer_head_text->clear();
    body_text->clear();
    signature_text->clear();
    return;
  }
  request_text->setPlainText(BytesAsText(hop->request));
  QString head = AnswerHeadText(*hop);
  if (!hop->error.empty()) {
    head += QStringLiteral("\nОшибка: ") + BytesAsText(hop->error);
  }
  answer_head_text->setPlainText(head);
  // Made once the event loop runs again, never while the hop-ended listener of a running call
  // holds it: by then the call is over and the answer box has its text.
  body_stale_ = true;
  if (tabs->currentWidget() == body_page) {
    QTimer::singleShot(0, this, [this] {
      if (body_stale_ && tabs->currentWidget() == body_page) ShowBody();
    });
  }
  const auto signature = signatures_.find(hop->call);
  if (signature == signatures_.end()) {
    signature_text->setPlainText(QStringLiteral("Не запрос к API: подписи нет."));
  } else {
    signature_text->setPlainText(SignatureText(signature->second));
  }
}

void ExchangeWindow::ShowBody() {
  body_stale_ = false;
  const http::Hop* hop = Selected();
  if (!hop) return;
  std::string body = body_as_received->isChecked() ? ShownBytes(hop->body) : BodyAsText(hop->body);
  if (hop->body_cut) {
    body += "\n[Тело ответа длиннее: сохранены первые " + std::to_string(hop->body.size()) +
            " байт]";
  }
  ui::SetMemoText(*body_text, body);
}

void ExchangeWindow::CopyCurl() {
  const http::Hop* hop = Selected();
  if (!hop || http::WhyNoCurlCommand(*hop)) return;
  QGuiApplication::clipboard()->setText(ui::ToQString(http::CurlCommand(*hop)));
}

}  // namespace vkprobe::exchange
