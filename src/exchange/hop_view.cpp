/*
 * Builds a tabbed view of one HTTP hop and refills it whenever Show is given another. The
 * constructor makes the pages, wires them and ends in the empty state. Show keeps the hop's
 * pointer and fills the tabs at once, except for the body, which it marks stale; ShowBody makes
 * that text once the body tab is open and clears the mark. Tab changes, toggles and refills end in
 * SearchAgain, which hands the find bar the widget that Searched picks. The copy and save actions
 * read the kept hop, not the widgets.
 */
#include "exchange/hop_view.h"

#include <QClipboard>
#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "exchange/detail_text.h"
#include "exchange/hop_text.h"
#include "exchange/syntax_spans.h"
#include "file/atomic_writer.h"
#include "http/curl_command.h"
#include "request/answer_view.h"
#include "ui/accessible_roles.h"
#include "ui/box_frame.h"
#include "ui/file_dialog.h"
#include "ui/key_splitter.h"
#include "ui/object_name.h"
#include "ui/one_line_label.h"
#include "ui/qt_text.h"

namespace vkprobe::exchange {

using ui::Named;

namespace {

// Lays the digest out in three steps: each part on a line under its name, then the whole input,
// then the resulting sig. The part names come from the index, so the loop keeps the order in which
// the signature holds its parts.
QString SignatureText(const request::Signature& signature) {
  QString text = QStringLiteral(
      "sig = MD5 от частей подряд; « | » во входе MD5 ниже только отделяет части для чтения и "
      "в MD5 не входит:\n\n");
  for (std::size_t i = 0; i < signature.parts.size(); ++i) {
    text += QString::fromStdString(DigestPartName(signature, i)) + QStringLiteral(":\t") +
            BytesAsText(signature.parts[i]) + u'\n';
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
  // A click selects a single cell, not the row, so a value can be picked out without its name.
  table->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Names are short and values long: the names' column fits them, whether shown or not yet.
  table->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  table->setAccessibleName(name);
  ui::FrameOnDevicePixels(*table);
  return table;
}

// A toggle for wrapping the lines of `view`, which `wrap` does.
QCheckBox* WrapToggle(QWidget* view, bool wrapped, std::function<void(bool)> wrap,
                      const QString& name) {
  auto* toggle = Named(new QCheckBox(QStringLiteral("Переносит&ь строки")), name);
  // Set before the connection is made, so the starting state does not call `wrap`; the caller must
  // pass the state the view is already in.
  toggle->setChecked(wrapped);
  QObject::connect(toggle, &QCheckBox::toggled, view, std::move(wrap));
  return toggle;
}

// Takes the starting state from the view itself, so any SetWrap meant as the default has to come
// before this call.
QCheckBox* WrapToggle(ByteView* view, const QString& name) {
  return WrapToggle(
      view, view->Wraps(), [view](bool on) { view->SetWrap(on); }, name);
}

// Appends a row under `parent`; passing a table's invisible root makes it a top-level row. Each
// cell's tooltip repeats its text, so that a value cut off by its column can still be read.
QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, const QStringList& row) {
  auto* item = new QTreeWidgetItem(parent, row);
  for (int column = 0; column < row.size(); ++column) item->setToolTip(column, row[column]);
  return item;
}

}  // namespace

// The pages come first, since Connect and AddShortcuts use the widgets they make, and Show comes
// last, since it touches nearly all of them. The tabs are added before Connect, so the
// currentChanged they emit while being added reaches no handler here.
HopView::HopView(QWidget* parent) : QWidget(parent) {
  // One line, so that the tabs below stay where they are from hop to hop; cut short rather than
  // widen the window past a screen at a large scale.
  timing_ = Named(new ui::OneLineLabel, QStringLiteral("timing"));
  timing_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // This table is a tab page by itself, with no wrapping widget, which is why Searched can return
  // the page as it is for this tab.
  cookies_ =
      Named(Table(CookieColumnTitles(), QStringLiteral("Cookies отправленные и установленные")),
            QStringLiteral("cookies"));
  // A session id is read whole.
  cookies_->header()->setSectionResizeMode(kCookieValue, QHeaderView::ResizeToContents);
  tabs_ = Named(new QTabWidget, QStringLiteral("tabs"));
  tabs_->setAccessibleName(QStringLiteral("Подробности запроса"));
  ui::ReadOpenTabAsSelected(*tabs_->tabBar());
  tabs_->addTab(RequestPage(), QStringLiteral("&Запрос"));
  tabs_->addTab(AnswerHeadPage(), QStringLiteral("З&аголовки ответа"));
  tabs_->addTab(BodyPage(), QStringLiteral("&Тело ответа"));
  tabs_->addTab(cookies_, QStringLiteral("C&ookies"));
  tabs_->addTab(SignaturePage(), QStringLiteral("&Подпись"));

  find_ = Named(new FindBar, QStringLiteral("find_bar"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(timing_);
  layout->addWidget(tabs_);
  layout->addWidget(find_);
  layout->addLayout(Buttons());

  Connect();
  AddShortcuts();
  Show(nullptr, nullptr);
}

QWidget* HopView::RequestPage() {
  request_text_ =
      Named(new ByteView(QStringLiteral("Запрос, как отправлен")), QStringLiteral("request_text"));
  form_fields_ =
      Named(Table({QStringLiteral("Поле формы"), QStringLiteral("Значение (раскодировано)")},
                  QStringLiteral("Поля формы, как отправлены")),
            QStringLiteral("form_fields"));
  form_fields_->setRootIsDecorated(false);
  // Shown for a hop that posted a form, as Show decides; hidden until then, so that the least
  // size of the view is from the start what it is for no hop.
  form_fields_->hide();
  auto* views =
      Named(new ui::KeySplitter(Qt::Vertical, QStringLiteral("Граница запроса и полей формы")),
            QStringLiteral("request_splitter"));
  views->addWidget(request_text_);
  views->addWidget(form_fields_);
  // Handle 1 is the one between the two views and exists only after both are added. It follows the
  // request text in the tab order, so the keyboard reaches it between the views it divides.
  setTabOrder(request_text_, views->handle(1));
  request_page_ = Named(new QWidget, QStringLiteral("request_page"));
  auto* layout = new QVBoxLayout(request_page_);
  layout->addWidget(WrapToggle(request_text_, QStringLiteral("request_wrap")));
  layout->addWidget(views);
  return request_page_;
}

QWidget* HopView::AnswerHeadPage() {
  answer_head_as_received_ = Named(new QCheckBox(QStringLiteral("Как полу&чено")),
                                   QStringLiteral("answer_head_as_received"));
  answer_headers_ = Named(Table({QStringLiteral("Заголовок"), QStringLiteral("Значение")},
                                QStringLiteral("Заголовки ответа")),
                          QStringLiteral("answer_headers"));
  answer_head_text_ = Named(BytesView(QStringLiteral("Заголовки ответа, как получены")),
                            QStringLiteral("answer_head_text"));
  // Matches the unchecked toggle: the table is visible and the raw text hidden until the handler
  // in Connect swaps them.
  answer_head_text_->hide();
  answer_head_page_ = Named(new QWidget, QStringLiteral("answer_head_page"));
  auto* layout = new QVBoxLayout(answer_head_page_);
  layout->addWidget(answer_head_as_received_);
  layout->addWidget(answer_headers_);
  layout->addWidget(answer_head_text_);
  return answer_head_page_;
}

QWidget* HopView::BodyPage() {
  body_text_ = Named(new ByteView(QStringLiteral("Тело ответа")), QStringLiteral("body_text"));
  // Wrapped at first, so that a body of one long line can be read.
  body_text_->SetWrap(true);
  // Short, so that the toggles fit a narrow window in one row; the tip says it whole.
  body_as_received_ =
      Named(new QCheckBox(QStringLiteral("Как полу&чено")), QStringLiteral("body_as_received"));
  body_as_received_->setToolTip(QStringLiteral("Как получено, без форматирования"));
  body_as_received_->setAccessibleName(QStringLiteral("Тело как получено, без форматирования"));
  // Made after SetWrap above, so that the box starts checked.
  body_wrap_ = WrapToggle(body_text_, QStringLiteral("body_wrap"));
  body_as_tree_ =
      Named(new QCheckBox(QStringLiteral("В виде дерева")), QStringLiteral("body_as_tree"));
  body_tree_ = Named(new AnswerTree, QStringLiteral("body_tree"));
  body_tree_->hide();
  auto* toggles = new QHBoxLayout;
  toggles->addWidget(body_as_received_);
  toggles->addWidget(body_wrap_);
  toggles->addWidget(body_as_tree_);
  toggles->addStretch();
  body_page_ = Named(new QWidget, QStringLiteral("body_page"));
  auto* layout = new QVBoxLayout(body_page_);
  layout->addLayout(toggles);
  // Both views share the page, and ShowBody decides which of them is visible.
  layout->addWidget(body_tree_);
  layout->addWidget(body_text_);
  return body_page_;
}

QWidget* HopView::SignaturePage() {
  signature_text_ =
      Named(BytesView(QStringLiteral("Подпись запроса")), QStringLiteral("signature_text"));
  signature_page_ = Named(new QWidget, QStringLiteral("signature_page"));
  auto* layout = new QVBoxLayout(signature_page_);
  // Unchecked to begin with, because BytesView starts without wrapping. This view is a plain text
  // edit, not a ByteView, so the wrapping call is passed in by hand.
  layout->addWidget(WrapToggle(
      signature_text_, false,
      [view = signature_text_](bool on) {
        view->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
      },
      QStringLiteral("signature_wrap")));
  layout->addWidget(signature_text_);
  return signature_page_;
}

// The layout is returned without a parent; the constructor's addLayout gives it and its buttons to
// the view, which then owns them.
QLayout* HopView::Buttons() {
  copy_url_ = Named(new QPushButton(QStringLiteral("Копировать &URL")), QStringLiteral("copy_url"));
  copy_body_ =
      Named(new QPushButton(QStringLiteral("Копировать т&ело")), QStringLiteral("copy_body"));
  copy_body_->setToolTip(
      QStringLiteral("Тело ответа как получено; байты, что не UTF-8, — как \\xNN"));
  save_body_ =
      Named(new QPushButton(QStringLiteral("Со&хранить тело…")), QStringLiteral("save_body"));
  save_body_->setToolTip(QStringLiteral("Байты тела ответа в файл, как получены"));
  copy_curl_ =
      Named(new QPushButton(QStringLiteral("Копировать &как curl")), QStringLiteral("copy_curl"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {copy_url_, copy_body_, save_body_, copy_curl_}) {
    buttons->addWidget(button);
  }
  return buttons;
}

void HopView::Connect() {
  connect(tabs_, &QTabWidget::currentChanged, this, [this] {
    // Opening the body tab makes the text that Show put off. With a body already made, a tab
    // change only moves the search.
    if (body_stale_ && tabs_->currentWidget() == body_page_) ShowBody();
    SearchAgain();
  });
  // The signal comes after the box has changed, so SearchAgain already sees the new state and
  // picks the view just made visible.
  connect(answer_head_as_received_, &QCheckBox::toggled, this, [this](bool as_received) {
    answer_headers_->setVisible(!as_received);
    answer_head_text_->setVisible(as_received);
    SearchAgain();
  });
  // Both boxes rebuild the whole body from the hop; ShowBody reads their states itself, so the
  // signal's argument is not needed.
  connect(body_as_received_, &QCheckBox::toggled, this, &HopView::ShowBody);
  connect(body_as_tree_, &QCheckBox::toggled, this, &HopView::ShowBody);
  connect(copy_url_, &QPushButton::clicked, this, &HopView::CopyUrl);
  connect(copy_body_, &QPushButton::clicked, this, &HopView::CopyBody);
  connect(save_body_, &QPushButton::clicked, this, &HopView::SaveBody);
  connect(copy_curl_, &QPushButton::clicked, this, &HopView::CopyCurl);
}

void HopView::AddShortcuts() {
  // One QShortcut holds all the keys of an action. Its default context is the window, so it works
  // with the focus outside this view too.
  const auto key = [this](std::initializer_list<QKeySequence> keys, auto act) {
    auto* shortcut = new QShortcut(this);
    shortcut->setKeys(keys);
    connect(shortcut, &QShortcut::activated, this, act);
  };
  // Named, not the platform's standard keys, whose first binding on some desktops is Ctrl+G.
  key({Qt::CTRL | Qt::Key_F}, [this] { find_->Open(); });
  key({Qt::Key_F3}, [this] { find_->Next(); });
  key({Qt::SHIFT | Qt::Key_F3}, [this] { find_->Previous(); });
  // The tab widget's own Ctrl+PgDn and Ctrl+PgUp, from anywhere in the window.
  key({Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageDown}, [this] { SwitchTab(1); });
  // Qt reports Shift+Tab as Backtab on many systems, so both spellings are bound.
  key({Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Qt::CTRL | Qt::SHIFT | Qt::Key_Tab,
       Qt::CTRL | Qt::Key_PageUp},
      [this] { SwitchTab(-1); });
  // Goes through the button, since click() does nothing while it is disabled: the shortcut is thus
  // available exactly when the button is.
  key({Qt::CTRL | Qt::SHIFT | Qt::Key_C}, [this] { copy_curl_->click(); });
}

HopView::~HopView() {
  // The tabs emit while the base class deletes them, when nothing of this class is left.
  tabs_->disconnect(this);
}

bool HopView::CloseFind() {
  // isHidden tells whether the bar itself was hidden, whatever the state of the window around it;
  // isVisible would be false in any window not shown.
  if (find_->isHidden()) return false;
  find_->Close();
  return true;
}

void HopView::SwitchTab(int step) {
  const int count = tabs_->count();
  // Adding `count` keeps the left side from going negative, as % in C++ keeps the sign. With 5
  // tabs, a step of -1 from tab 0 gives (0 - 1 + 5) % 5 = 4, and a step of 1 from tab 4 gives 10 %
  // 5 = 0.
  tabs_->setCurrentIndex((tabs_->currentIndex() + step + count) % count);
}

void HopView::Show(const http::Hop* hop, const request::Signature* signature) {
  // Only the pointer is kept, and the put-off body and the buttons read through it later, so the
  // caller has to call Show again before the hop goes away.
  hop_ = hop;
  copy_url_->setEnabled(hop);
  copy_body_->setEnabled(hop && hop->Final());
  save_body_->setEnabled(hop && hop->Final());
  // Enabled only when there is no reason against a command; CopyCurl asks the same question again.
  copy_curl_->setEnabled(hop && !http::WhyNoCurlCommand(*hop));
  // The rows are appended below, so those of the previous hop have to go first.
  form_fields_->clear();
  answer_headers_->clear();
  cookies_->clear();
  if (!hop) {
    timing_->SetLine({});
    request_text_->SetText({});
    form_fields_->hide();
    answer_head_text_->clear();
    body_text_->SetText({});
    body_tree_->Clear();
    signature_text_->clear();
    // Nothing is left to make, so a timer still waiting from an earlier Show finds no stale body
    // and does nothing.
    body_stale_ = false;
    SearchAgain();
    return;
  }
  timing_->SetLine(TimingText(*hop));
  request_text_->SetText(TextEscapingControls(hop->request));
  // Rows go in as FormRows gives them, without sorting: ShowMatch finds a field by its index in
  // that same list.
  for (const QStringList& row : FormRows(*hop)) AddRow(form_fields_->invisibleRootItem(), row);
  form_fields_->setVisible(!hop->form_lines.empty());
  ShowHeaders(*hop);
  ShowCookies(*hop);
  // Made once the event loop runs again, never while the hop-ended listener of a running call
  // holds it: by then the call is over and the answer box has its text.
  body_stale_ = true;
  if (tabs_->currentWidget() == body_page_) {
    QTimer::singleShot(0, this, [this] {
      // Asked again, because the tab may have changed or the body been made in the meantime. After
      // two quick calls of Show, the first timer makes the body of the latest hop and the second
      // finds nothing to do.
      if (body_stale_ && tabs_->currentWidget() == body_page_) ShowBody();
    });
  }
  if (!signature) {
    // A log holds what went out, not what was signed.
    signature_text_->setPlainText(hop->origin.empty()
                                      ? QStringLiteral("Не запрос к API: подписи нет.")
                                      : QStringLiteral("Прочитан из файла: подписи в нём нет."));
  } else {
    signature_text_->setPlainText(SignatureText(*signature));
  }
  // Last, so that the find bar searches the new texts. If the body tab is open, it gets no view
  // until ShowBody runs.
  SearchAgain();
}

void HopView::SetSearchAcross(FindBar::Search search, FindBar::ShowMatch show) {
  find_->SetSearchAcross(std::move(search), std::move(show));
}

void HopView::FoundAcross(std::size_t count, bool done) { find_->Found(count, done); }

// `match` must belong to the hop on show, since its places are offsets into that hop's texts. Each
// case first brings up the tab and the form of the text that was searched, and only then marks the
// match, so that the offsets fit what is displayed.
void HopView::ShowMatch(const JournalMatch& match) {
  switch (match.place) {
    // The offsets count in the URL, which has no view of its own, so the request tab is opened
    // without marking anything.
    case HopPlace::kAddress:
      tabs_->setCurrentWidget(request_page_);
      break;
    case HopPlace::kRequest:
      tabs_->setCurrentWidget(request_page_);
      ShowFound(request_text_, match.begin, match.end, nullptr);
      break;
    case HopPlace::kFormField:
      tabs_->setCurrentWidget(request_page_);
      // For a form field `begin` is the row and `end` the column: a match of 2 and 1 marks the
      // value cell, column 1, of the third row.
      ShowFound(form_fields_, match.end, 0,
                form_fields_->topLevelItem(static_cast<int>(match.begin)));
      break;
    case HopPlace::kAnswerHead:
      tabs_->setCurrentWidget(answer_head_page_);
      // The offsets count in the raw head, not in the table. Checking the box also shows the raw
      // text, through its handler.
      answer_head_as_received_->setChecked(true);
      ShowFound(answer_head_text_, match.begin, match.end, nullptr);
      break;
    case HopPlace::kBody:
      tabs_->setCurrentWidget(body_page_);
      // SearchHop looked through the formatted body, so both boxes are cleared to bring that text
      // back; a box that was checked rebuilds the body as it changes.
      body_as_received_->setChecked(false);
      body_as_tree_->setChecked(false);
      // Needed when the body tab was open already and no box changed: no signal has then made the
      // body, and the timer set by Show may still be waiting.
      if (body_stale_) ShowBody();
      ShowFound(body_text_, match.begin, match.end, nullptr);
      break;
  }
}

// Fills the raw text and the table together, so that the toggle only has to swap them.
void HopView::ShowHeaders(const http::Hop& hop) {
  answer_head_text_->setPlainText(AnswerHeadShown(hop));
  for (const http::AnswerHead& block : hop.blocks) {
    QTreeWidgetItem* status =
        AddRow(answer_headers_->invisibleRootItem(), {BytesAsText(block.status_line), QString()});
    // Takes effect only on an item already in a tree, which AddRow has seen to.
    status->setFirstColumnSpanned(true);
    for (const http::Header& header : block.headers) {
      AddRow(status, {BytesAsText(header.name), BytesAsText(header.value)});
    }
  }
  // A top-level row after the blocks; for a hop that failed before any answer it is the only row.
  if (!hop.error.empty()) {
    AddRow(answer_headers_->invisibleRootItem(),
           {QStringLiteral("Ошибка"), BytesAsText(hop.error)});
  }
  // Expands just the rows present now, so it has to follow the last AddRow.
  answer_headers_->expandAll();
}

void HopView::ShowCookies(const http::Hop& hop) {
  // Both groups get a title row even when empty, so that having no cookies is stated outright and
  // not left to a blank table.
  const struct {
    QString title;
    std::vector<QStringList> rows;
  } groups[] = {{QStringLiteral("Отправлены с запросом"), SentCookieRows(hop)},
                {QStringLiteral("Установлены ответом"), SetCookieRows(hop)}};
  for (const auto& group : groups) {
    QTreeWidgetItem* title =
        AddRow(cookies_->invisibleRootItem(),
               {group.title + (group.rows.empty() ? QStringLiteral(": нет") : QString())});
    title->setFirstColumnSpanned(true);
    for (const QStringList& row : group.rows) AddRow(title, row);
  }
  cookies_->expandAll();
}

// Remakes the body's text, colours and tree from the hop and the two boxes. It clears the stale
// mark first, so one run settles any request still waiting.
void HopView::ShowBody() {
  body_stale_ = false;
  if (!hop_) return;
  std::string body = BodyShown(*hop_, body_as_received_->isChecked());
  // Coloured up to the bound the tree is made within; the note goes last, so that the text's
  // places stay those the search across every call found.
  const bool coloured = hop_->body.size() <= AnswerTree::kMaxTreeAnswer;
  if (!coloured &&
      request::FormatOf(hop_->body, request::ContentTypeOf(*hop_)) != request::Format::kOther) {
    body += "\n[без цветов: ответ длиннее 1 МиБ]";
  }
  body_text_->SetText(std::move(body));
  // The spans are offsets into the view's own text, so they are computed from it after SetText;
  // `body` has been moved away by then.
  if (coloured) body_text_->SetSyntax(SyntaxSpans(body_text_->Text()));
  // True only when a tree is wanted and could be made; Show is not even tried with the box
  // unchecked.
  const bool tree = body_as_tree_->isChecked() && body_tree_->Show(*hop_);
  if (!body_as_tree_->isChecked()) body_tree_->Clear();
  body_tree_->setVisible(body_as_tree_->isChecked());
  // With the box unchecked only the text is visible, and with a tree made only the tree. When the
  // tree is wanted but Show returns false, both are, so the body can still be read.
  body_text_->setVisible(!tree);
  body_wrap_->setEnabled(!tree);
  // After the visibility is set, because Searched looks at whether the text is hidden.
  SearchAgain();
}

// Null means that nothing is searched, as when the tree has replaced the body's text. The cookies
// tab falls through to the last line, its page being the table itself.
QWidget* HopView::Searched() const {
  QWidget* page = tabs_->currentWidget();
  if (page == request_page_) return request_text_;
  if (page == answer_head_page_) {
    return answer_head_as_received_->isChecked() ? static_cast<QWidget*>(answer_head_text_)
                                                 : answer_headers_;
  }
  if (page == body_page_) return body_text_->isHidden() ? nullptr : body_text_;
  if (page == signature_page_) return signature_text_;
  return page;
}

void HopView::SearchAgain() {
  // A stale body is searched once it is made; until then nothing is found.
  const bool stale = body_stale_ && tabs_->currentWidget() == body_page_;
  find_->SetView(stale ? nullptr : Searched());
}

void HopView::CopyUrl() {
  if (hop_) QGuiApplication::clipboard()->setText(TextKeepingControls(hop_->url));
}

// Copies the bytes kept in the hop, so neither formatting nor the note about colours gets into the
// clipboard.
void HopView::CopyBody() {
  if (hop_) QGuiApplication::clipboard()->setText(TextKeepingControls(hop_->body));
}

void HopView::SaveBody() {
  if (!hop_) return;
  // The bytes kept are saved as they are, never with the view's note: the caption tells a cut.
  QString caption = QStringLiteral("Сохранить тело ответа");
  // Asked before the cut, so that a body both cut and dropped is announced as dropped.
  if (hop_->body_dropped) {
    caption += QStringLiteral(" (удалено из журнала: пустой файл)");
  } else if (hop_->BodyCut()) {
    caption += QStringLiteral(" (обрезано: только первые %1 байт)").arg(hop_->body.size());
  }
  // Kept apart: the journal may drop the hop while the dialog runs the event loop.
  const std::string body = hop_->body;
  // A cancelled dialog gives no path, and nothing is written. From here on `hop_` is not read
  // again, only the copy.
  const std::optional<std::string> path = ui::SaveFileName(
      this, caption, ui::TimedName(QDateTime::currentDateTime(), QStringLiteral("-body")));
  // Owner-only: an error answer echoes the request's parameters, the session among them.
  if (path) file::WriteFile(*path, body, "the file", file::Privacy::kOwnerOnly);
}

void HopView::CopyCurl() {
  if (!hop_ || http::WhyNoCurlCommand(*hop_)) return;
  QGuiApplication::clipboard()->setText(ui::ToQString(http::CurlCommand(*hop_)));
}

}  // namespace vkprobe::exchange
