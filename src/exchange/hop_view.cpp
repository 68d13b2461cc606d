#include "exchange/hop_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "exchange/hop_text.h"
#include "http/curl_command.h"
#include "ui/memo.h"
#include "ui/qt_text.h"

namespace vkprobe::exchange {

namespace {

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

HopView::HopView(QWidget* parent) : QWidget(parent) {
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

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs);
  layout->addLayout(buttons);

  connect(tabs, &QTabWidget::currentChanged, this, [this] {
    if (body_stale_ && tabs->currentWidget() == body_page) ShowBody();
  });
  connect(body_as_received, &QCheckBox::toggled, this, &HopView::ShowBody);
  connect(copy_curl, &QPushButton::clicked, this, &HopView::CopyCurl);
  Show(nullptr, nullptr);
}

HopView::~HopView() {
  // The tabs emit while the base class deletes them, when nothing of this class is left.
  tabs->disconnect(this);
}

void HopView::Show(const http::Hop* hop, const request::Signature* signature) {
  hop_ = hop;
  copy_curl->setEnabled(hop && !http::WhyNoCurlCommand(*hop));
  if (!hop) {
    request_text->clear();
    answer_head_text->clear();
    body_text->clear();
    signature_text->clear();
    body_stale_ = false;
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
  if (!signature) {
    signature_text->setPlainText(QStringLiteral("Не запрос к API: подписи нет."));
  } else {
    signature_text->setPlainText(SignatureText(*signature));
  }
}

void HopView::ShowBody() {
  body_stale_ = false;
  if (!hop_) return;
  std::string body =
      body_as_received->isChecked() ? ShownBytes(hop_->body) : BodyAsText(hop_->body);
  if (hop_->body_cut) {
    body +=
        "\n[Тело ответа длиннее: сохранены первые " + std::to_string(hop_->body.size()) + " байт]";
  }
  ui::SetMemoText(*body_text, body);
}

void HopView::CopyCurl() {
  if (!hop_ || http::WhyNoCurlCommand(*hop_)) return;
  QGuiApplication::clipboard()->setText(ui::ToQString(http::CurlCommand(*hop_)));
}

}  // namespace vkprobe::exchange
