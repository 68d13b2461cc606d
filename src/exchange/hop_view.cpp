#include "exchange/hop_view.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "exchange/detail_text.h"
#include "exchange/hop_text.h"
#include "file/atomic_writer.h"
#include "http/curl_command.h"
#include "ui/box_frame.h"
#include "ui/file_dialog.h"
#include "ui/qt_text.h"

namespace vkprobe::exchange {

namespace {

QString SignatureText(const request::Signature& signature) {
  QString text = QStringLiteral(
      "sig = MD5 от частей подряд; « | » во входе MD5 ниже только отделяет части для чтения и "
      "в MD5 не входит:\n\n");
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

// Bytes are read column by column, so in the system's fixed-width font.
QPlainTextEdit* BytesView(const QString& name) {
  auto* view = new QPlainTextEdit;
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setTabChangesFocus(true);
  view->setAccessibleName(name);
  ui::FrameOnDevicePixels(*view);
  return view;
}

QTreeWidget* Table(const QStringList& titles, const QString& name) {
  auto* table = new QTreeWidget;
  table->setColumnCount(static_cast<int>(titles.size()));
  table->setHeaderLabels(titles);
  table->setUniformRowHeights(true);
  table->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Names are short and values long: the names' column fits them, whether shown or not yet.
  table->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  table->setAccessibleName(name);
  ui::FrameOnDevicePixels(*table);
  return table;
}

QCheckBox* WrapToggle(ByteView* view) {
  auto* toggle = new QCheckBox(QStringLiteral("Пе&реносить строки"));
  toggle->setChecked(view->Wraps());
  QObject::connect(toggle, &QCheckBox::toggled, view, &ByteView::SetWrap);
  return toggle;
}

QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, const QStringList& row) {
  auto* item = new QTreeWidgetItem(parent, row);
  for (int column = 0; column < row.size(); ++column) item->setToolTip(column, row[column]);
  return item;
}

}  // namespace

HopView::HopView(QWidget* parent) : QWidget(parent) {
  timing = new QLabel;
  timing->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Wrapped, so that a long line never widens the window past a screen at a large scale.
  timing->setWordWrap(true);

  request_text = new ByteView(QStringLiteral("Запрос, как отправлен"));
  request_wrap = WrapToggle(request_text);
  form_fields = Table({QStringLiteral("Поле формы"), QStringLiteral("Значение (раскодировано)")},
                      QStringLiteral("Поля формы, как отправлены"));
  form_fields->setRootIsDecorated(false);
  auto* request_views = new QSplitter(Qt::Vertical);
  request_views->addWidget(request_text);
  request_views->addWidget(form_fields);
  request_page = new QWidget;
  auto* request_layout = new QVBoxLayout(request_page);
  request_layout->addWidget(request_wrap);
  request_layout->addWidget(request_views);

  answer_head_as_received = new QCheckBox(QStringLiteral("Как полу&чено"));
  answer_headers = Table({QStringLiteral("Заголовок"), QStringLiteral("Значение")},
                         QStringLiteral("Заголовки ответа"));
  answer_head_text = BytesView(QStringLiteral("Заголовки ответа, как получены"));
  answer_head_text->hide();
  answer_head_page = new QWidget;
  auto* head_layout = new QVBoxLayout(answer_head_page);
  head_layout->addWidget(answer_head_as_received);
  head_layout->addWidget(answer_headers);
  head_layout->addWidget(answer_head_text);

  // Wrapped at first, so that a body of one long line can be read.
  body_text = new ByteView(QStringLiteral("Тело ответа"));
  body_text->SetWrap(true);
  body_as_received = new QCheckBox(QStringLiteral("Как полу&чено, без форматирования"));
  body_wrap = WrapToggle(body_text);
  body_page = new QWidget;
  auto* body_layout = new QVBoxLayout(body_page);
  auto* body_toggles = new QHBoxLayout;
  body_toggles->addWidget(body_as_received);
  body_toggles->addWidget(body_wrap);
  body_toggles->addStretch();
  body_layout->addLayout(body_toggles);
  body_layout->addWidget(body_text);

  cookies = Table(CookieColumnTitles(), QStringLiteral("Cookies отправленные и установленные"));
  signature_text = BytesView(QStringLiteral("Подпись запроса"));

  tabs = new QTabWidget;
  tabs->addTab(request_page, QStringLiteral("&Запрос"));
  tabs->addTab(answer_head_page, QStringLiteral("За&головки ответа"));
  tabs->addTab(body_page, QStringLiteral("&Тело ответа"));
  tabs->addTab(cookies, QStringLiteral("&Cookies"));
  tabs->addTab(signature_text, QStringLiteral("&Подпись"));

  find = new FindBar;

  copy_url = new QPushButton(QStringLiteral("Копировать &URL"));
  copy_body = new QPushButton(QStringLiteral("Копировать т&ело"));
  copy_body->setToolTip(
      QStringLiteral("Тело ответа как получено; байты, что не UTF-8, — как \\xNN"));
  save_body = new QPushButton(QStringLiteral("Со&хранить тело…"));
  save_body->setToolTip(QStringLiteral("Байты тела ответа в файл, как получены"));
  copy_curl = new QPushButton(QStringLiteral("Копировать &как curl"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {copy_url, copy_body, save_body, copy_curl}) {
    buttons->addWidget(button);
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(timing);
  layout->addWidget(tabs);
  layout->addWidget(find);
  layout->addLayout(buttons);

  connect(tabs, &QTabWidget::currentChanged, this, [this] {
    if (body_stale_ && tabs->currentWidget() == body_page) ShowBody();
    SearchAgain();
  });
  connect(answer_head_as_received, &QCheckBox::toggled, this, [this](bool as_received) {
    answer_headers->setVisible(!as_received);
    answer_head_text->setVisible(as_received);
    SearchAgain();
  });
  connect(body_as_received, &QCheckBox::toggled, this, &HopView::ShowBody);
  connect(copy_url, &QPushButton::clicked, this, &HopView::CopyUrl);
  connect(copy_body, &QPushButton::clicked, this, &HopView::CopyBody);
  connect(save_body, &QPushButton::clicked, this, &HopView::SaveBody);
  connect(copy_curl, &QPushButton::clicked, this, &HopView::CopyCurl);
  const auto key = [this](const QKeySequence& sequence, void (FindBar::*act)()) {
    connect(new QShortcut(sequence, this), &QShortcut::activated, find, act);
  };
  // Named, not the platform's standard keys, whose first binding on some desktops is Ctrl+G.
  key(Qt::CTRL | Qt::Key_F, &FindBar::Open);
  key(Qt::Key_F3, &FindBar::Next);
  key(Qt::SHIFT | Qt::Key_F3, &FindBar::Previous);
  Show(nullptr, nullptr);
}

HopView::~HopView() {
  // The tabs emit while the base class deletes them, when nothing of this class is left.
  tabs->disconnect(this);
}

void HopView::Show(const http::Hop* hop, const request::Signature* signature) {
  hop_ = hop;
  copy_url->setEnabled(hop);
  copy_body->setEnabled(hop && hop->Final());
  save_body->setEnabled(hop && hop->Final());
  copy_curl->setEnabled(hop && !http::WhyNoCurlCommand(*hop));
  form_fields->clear();
  answer_headers->clear();
  cookies->clear();
  if (!hop) {
    timing->clear();
    request_text->SetText({});
    form_fields->hide();
    answer_head_text->clear();
    body_text->SetText({});
    signature_text->clear();
    body_stale_ = false;
    SearchAgain();
    return;
  }
  timing->setText(TimingText(*hop));
  request_text->SetText(ShownBytes(hop->request));
  for (const QStringList& row : FormRows(*hop)) AddRow(form_fields->invisibleRootItem(), row);
  form_fields->setVisible(!hop->form_lines.empty());
  ShowHeaders(*hop);
  ShowCookies(*hop);
  // Made once the event loop runs again, never while the hop-ended listener of a running call
  // holds it: by then the call is over and the answer box has its text.
  body_stale_ = true;
  if (tabs->currentWidget() == body_page) {
    QTimer::singleShot(0, this, [this] {
      if (body_stale_ && tabs->currentWidget() == body_page) ShowBody();
    });
  }
  if (!signature) {
    // A log holds what went out, not what was signed.
    signature_text->setPlainText(hop->origin.empty()
                                     ? QStringLiteral("Не запрос к API: подписи нет.")
                                     : QStringLiteral("Прочитан из файла: подписи в нём нет."));
  } else {
    signature_text->setPlainText(SignatureText(*signature));
  }
  SearchAgain();
}

void HopView::ShowHeaders(const http::Hop& hop) {
  QString head = AnswerHeadText(hop);
  if (!hop.error.empty()) {
    head += QStringLiteral("\nОшибка: ") + BytesAsText(hop.error);
  }
  answer_head_text->setPlainText(head);
  for (const http::AnswerBlock& block : hop.blocks) {
    QTreeWidgetItem* status =
        AddRow(answer_headers->invisibleRootItem(), {BytesAsText(block.status_line), QString()});
    status->setFirstColumnSpanned(true);
    for (const http::Header& header : block.headers) {
      AddRow(status, {BytesAsText(header.name), BytesAsText(header.value)});
    }
  }
  if (!hop.error.empty()) {
    AddRow(answer_headers->invisibleRootItem(), {QStringLiteral("Ошибка"), BytesAsText(hop.error)});
  }
  answer_headers->expandAll();
}

void HopView::ShowCookies(const http::Hop& hop) {
  const struct {
    QString title;
    std::vector<QStringList> rows;
  } groups[] = {{QStringLiteral("Отправлены с запросом"), SentCookieRows(hop)},
                {QStringLiteral("Установлены ответом"), SetCookieRows(hop)}};
  for (const auto& group : groups) {
    QTreeWidgetItem* title =
        AddRow(cookies->invisibleRootItem(),
               {group.title + (group.rows.empty() ? QStringLiteral(": нет") : QString())});
    title->setFirstColumnSpanned(true);
    for (const QStringList& row : group.rows) AddRow(title, row);
  }
  cookies->expandAll();
}

void HopView::ShowBody() {
  body_stale_ = false;
  if (!hop_) return;
  std::string body = body_as_received->isChecked() ? ShownBytes(hop_->body) : BodyAsText(*hop_);
  if (hop_->body_dropped) {
    body = "[Тело ответа (" + std::to_string(hop_->body_size) +
           " байт) удалено из журнала: он хранит тела последних ответов]";
  } else if (hop_->BodyCut()) {
    body +=
        "\n[Тело ответа длиннее: сохранены первые " + std::to_string(hop_->body.size()) + " байт]";
  }
  body_text->SetText(std::move(body));
  SearchAgain();
}

QWidget* HopView::Searched() const {
  QWidget* page = tabs->currentWidget();
  if (page == request_page) return request_text;
  if (page == answer_head_page) {
    return answer_head_as_received->isChecked() ? static_cast<QWidget*>(answer_head_text)
                                                : answer_headers;
  }
  if (page == body_page) return body_text;
  return page;
}

void HopView::SearchAgain() {
  // A stale body is searched once it is made; until then nothing is found.
  const bool stale = body_stale_ && tabs->currentWidget() == body_page;
  find->SetView(stale ? nullptr : Searched());
}

void HopView::CopyUrl() {
  if (hop_) QGuiApplication::clipboard()->setText(ExactText(hop_->url));
}

void HopView::CopyBody() {
  if (hop_) QGuiApplication::clipboard()->setText(ExactText(hop_->body));
}

void HopView::SaveBody() {
  if (!hop_) return;
  // The bytes kept are saved as they are, never with the view's note: the caption tells a cut.
  QString caption = QStringLiteral("Сохранить тело ответа");
  if (hop_->body_dropped) {
    caption += QStringLiteral(" (удалено из журнала: пустой файл)");
  } else if (hop_->BodyCut()) {
    caption += QStringLiteral(" (обрезано: только первые %1 байт)").arg(hop_->body.size());
  }
  // Kept apart: the journal may drop the hop while the dialog runs the event loop.
  const std::string body = hop_->body;
  const std::optional<std::string> path = ui::SaveFileName(this, caption);
  // Owner-only: an error answer echoes the request's parameters, the session among them.
  if (path) file::WriteFile(*path, body, "the file", file::Privacy::kOwnerOnly);
}

void HopView::CopyCurl() {
  if (!hop_ || http::WhyNoCurlCommand(*hop_)) return;
  QGuiApplication::clipboard()->setText(ui::ToQString(http::CurlCommand(*hop_)));
}

}  // namespace vkprobe::exchange
