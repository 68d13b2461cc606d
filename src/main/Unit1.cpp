#include "main/Unit1.h"

#include <QMenu>
#include <QShortcut>

#include "error.h"
#include "login/Unit2.h"
#include "login/session_capture.h"
#include "request/captcha.h"
#include "request/param_file.h"
#include "request/send_request.h"
#include "request/service_error.h"
#include "ui/accessible_roles.h"
#include "ui/accessible_text.h"
#include "ui/app_title.h"
#include "ui/captcha_dialog.h"
#include "ui/file_dialog.h"
#include "ui/input_dialog.h"
#include "ui/memo.h"
#include "ui/message_dialog.h"
#include "ui/qt_text.h"
#include "ui/taskbar.h"
#include "ui/window_font.h"

TForm1* Form1 = nullptr;
std::string UserId;

namespace {

// The controls sit at absolute positions with no layout, so this size must be changed along with
// them: the right-hand column ends at 208 + 248 = 456 of 460, the lowest button at 379 + 25 = 404
// of 412.
constexpr int kClientWidth = 460;
constexpr int kClientHeight = 412;

// Serves adding and editing alike; only the default text differs, empty for a new line and the old
// line for an edit.
std::string InputParameter(const std::string& default_text) {
  return vkprobe::ui::InputBox(QStringLiteral("Добавление параметра"), QStringLiteral("Параметр"),
                               default_text);
}

// The shortcut is a child of `owner` and dies with it. `context` is judged against `owner`: under
// Qt::WidgetShortcut the keys work only while that very widget has focus, so Delete pressed in the
// answer box does not remove a parameter.
QShortcut* NewShortcut(QWidget* owner, Qt::ShortcutContext context,
                       const QList<QKeySequence>& keys) {
  auto* shortcut = new QShortcut(owner);
  shortcut->setContext(context);
  shortcut->setKeys(keys);
  return shortcut;
}

// What screen readers call the controls: the buttons and labels by their texts; the list and
// the answer box by what they hold, the labels above them being their buddies.
void NameControls(TForm1& form) {
  for (vkprobe::ui::StaticText* label :
       {form.Label1, form.Label2, form.Label3, form.Label4, form.Label5}) {
    vkprobe::ui::ReadByItsText(*label);
  }
  form.Label3->setBuddy(form.ListBox1);
  form.Label4->setBuddy(form.Memo1);
  form.ListBox1->setAccessibleName(QStringLiteral("Список параметров запроса"));
  form.Memo1->setAccessibleName(QStringLiteral("Ответ от вк"));
}

}  // namespace

TForm1::TForm1(const vkprobe::settings::Settings& settings)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      settings_(settings) {
  using vkprobe::ui::StaticText;
  setWindowTitle(QStringLiteral("Form1"));
  vkprobe::ui::ReadAsWindow(*this);
  // The program's one taskbar entry shows the application title, which taskbars read off the
  // window's icon name (and, on Wayland, the desktop entry); the title bar keeps the caption.
  setWindowIconText(vkprobe::ui::ApplicationTitle());
  setFont(vkprobe::ui::WindowFont());
  setFixedSize(kClientWidth, kClientHeight);

  // Created in stacking order, bottom first.
  Label1 = new StaticText(QStringLiteral("user_id:\rsid:"), StaticText::Sizing::kToText, this);
  Label1->move(8, 40);
  Label2 = new StaticText(QStringLiteral("Вход не выполнен.\rВход не выполнен."),
                          StaticText::Sizing::kFixed, this);
  Label2->setGeometry(56, 40, 400, 26);
  Label3 = new StaticText(QStringLiteral("Список параметров запроса:"), StaticText::Sizing::kToText,
                          this);
  Label3->move(8, 88);
  Label4 = new StaticText(QStringLiteral("Ответ от вк:"), StaticText::Sizing::kToText, this);
  Label4->move(208, 88);
  Label5 = new StaticText(QStringLiteral("api_id, sig, sid  - подставляются автоматически"),
                          StaticText::Sizing::kToText, this);
  Label5->move(8, 72);
  Button1 = new QPushButton(QStringLiteral("Логин вконтакте"), this);
  Button1->setGeometry(8, 8, 145, 25);
  ListBox1 = new vkprobe::ui::ListBox(this);
  ListBox1->setGeometry(8, 104, 193, 238);
  Memo1 = vkprobe::ui::NewMemo(this);
  Memo1->setGeometry(208, 104, 248, 297);
  Button2 = new QPushButton(QStringLiteral("Послать запрос"), this);
  Button2->setGeometry(296, 8, 160, 25);
  Button3 = new QPushButton(QStringLiteral("Добавить"), this);
  Button3->setGeometry(8, 348, 193, 25);
  Button4 = new QPushButton(QStringLiteral("Удалить"), this);
  Button4->setGeometry(8, 379, 193, 25);

  setTabOrder(Button1, ListBox1);
  setTabOrder(ListBox1, Memo1);
  setTabOrder(Memo1, Button2);
  setTabOrder(Button2, Button3);
  setTabOrder(Button3, Button4);
  NameControls(*this);

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(ListBox1, &vkprobe::ui::ListBox::DoubleClicked, this, &TForm1::ListBox1DblClick);

  // Keyboard paths to sending, editing and deleting; nothing on screen shows them.
  connect(
      NewShortcut(this, Qt::WindowShortcut, {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}),
      &QShortcut::activated, Button2, &QPushButton::click);
  connect(NewShortcut(ListBox1, Qt::WidgetShortcut, {Qt::Key_Return, Qt::Key_Enter}),
          &QShortcut::activated, this, &TForm1::ListBox1DblClick);
  connect(NewShortcut(ListBox1, Qt::WidgetShortcut, {Qt::Key_Delete}), &QShortcut::activated, this,
          &TForm1::Button4Click);

  const QKeySequence exchange_key(Qt::CTRL | Qt::Key_L);
  connect(new QShortcut(exchange_key, this), &QShortcut::activated, this, &TForm1::ShowExchange);
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo1, &QWidget::customContextMenuRequested, this, [this, exchange_key](QPoint at) {
    QMenu* menu = Memo1->createStandardContextMenu(at);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(font());  // a menu is a window of its own and would take the desktop's font
    menu->addSeparator();
    menu->addAction(QStringLiteral("Обмен с сервером"), exchange_key, this, &TForm1::ShowExchange);
    menu->popup(Memo1->viewport()->mapToGlobal(at));
  });
  ConnectParamSets();
  history_ = std::make_unique<vkprobe::exchange::HistoryKeeper>(
      IdHTTP1.Journal(), vkprobe::exchange::UserHistoryPath());
}

// The exchange window, a window of its own, reads IdHTTP1's journal: it goes first.
TForm1::~TForm1() { delete exchange_window_; }

void TForm1::Button1Click() {
  vkprobe::ui::BringBack(*Form2);
  Form2->Navigate(vkprobe::login::LoginPageUrl(settings_.site_root, settings_.app_id));
}

void TForm1::Button2Click() { SendLines(ListBox1->Items()); }

void TForm1::SendLines(const std::vector<std::string>& lines) {
  const std::string answer = vkprobe::request::SendSignedRequest(
      IdHTTP1, settings_, FSessionId, UserId, lines, vkprobe::ui::ShowMessage,
      [this](std::uint64_t call, const vkprobe::request::Signature& signature) {
        Exchange().SignedCall(call, signature);
      });
  vkprobe::ui::SetMemoText(*Memo1, answer);
  IdHTTP1.Disconnect();
  if (const auto captcha = AnswerCaptcha(answer)) {
    SendLines(vkprobe::request::WithCaptcha(lines, captcha->first, captcha->second));
  }
}

std::optional<std::pair<std::string, std::string>> TForm1::AnswerCaptcha(
    const std::string& answer) {
  const auto error = vkprobe::request::ServiceErrorOf(answer);
  if (!error || error->code != "14" || error->captcha_sid.empty()) return std::nullopt;
  vkprobe::ui::CaptchaImage image;
  if (error->captcha_img.empty()) {
    image.problem = "в ответе нет её адреса";
  } else {
    // The image is the service's own: it goes with the session's cookie line, as the call did.
    try {
      image.bytes = vkprobe::request::FetchCaptchaImage(IdHTTP1, error->captcha_img);
    } catch (const vkprobe::Error& failure) {
      image.problem = failure.Message();
    }
    IdHTTP1.Disconnect();
  }
  const auto key = vkprobe::ui::CaptchaBox(image);
  if (!key) return std::nullopt;
  return std::make_pair(error->captcha_sid, *key);
}

void TForm1::Button3Click() {
  const std::string line = InputParameter({});
  if (!line.empty()) ListBox1->Add(line);
}

void TForm1::ListBox1DblClick() {
  const int index = ListBox1->ItemIndex();
  const std::string item = ListBox1->Item(index);
  const std::string line = InputParameter(item);
  // OK on the text as it was shown keeps the item's bytes, also those no UTF-8 could show.
  if (!line.empty() && line != vkprobe::ui::ToAnsi(vkprobe::ui::ToQString(item))) {
    ListBox1->Replace(index, line);
  }
}

void TForm1::Button4Click() {
  // ListBox::Delete leaves nothing selected, so a second press finds -1 and does nothing until
  // another line is chosen.
  const int index = ListBox1->ItemIndex();
  if (index >= 0) ListBox1->Delete(index);
}

void TForm1::ConnectParamSets() {
  const QKeySequence open_key(Qt::CTRL | Qt::Key_O);
  const QKeySequence save_key(Qt::CTRL | Qt::Key_S);
  connect(NewShortcut(ListBox1, Qt::WidgetShortcut, {open_key}), &QShortcut::activated, this,
          &TForm1::OpenParamSet);
  connect(NewShortcut(ListBox1, Qt::WidgetShortcut, {save_key}), &QShortcut::activated, this,
          &TForm1::SaveParamSet);
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListBox1, &QWidget::customContextMenuRequested, this,
          [this, open_key, save_key](QPoint at) {
            auto* menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // The keys are given again here so that the menu shows them; the shortcuts above work
            // without the menu.
            menu->addAction(QStringLiteral("Открыть набор параметров…"), open_key, this,
                            &TForm1::OpenParamSet);
            menu->addAction(QStringLiteral("Сохранить набор параметров…"), save_key, this,
                            &TForm1::SaveParamSet);
            menu->popup(ListBox1->viewport()->mapToGlobal(at));
          });
  // Opened after the drop has ended, so that the program the file came from is not kept
  // waiting while an error box is open.
  connect(ListBox1, &vkprobe::ui::ListBox::FileDropped, this, &TForm1::OpenParamFile,
          Qt::QueuedConnection);
}

void TForm1::OpenParamSet() {
  const std::optional<std::string> path =
      vkprobe::ui::OpenFileName(this, QStringLiteral("Открыть набор параметров"));
  if (path) OpenParamFile(*path);
}

void TForm1::SaveParamSet() {
  const std::optional<std::string> path = vkprobe::ui::SaveFileName(
      this, QStringLiteral("Сохранить набор параметров"), QStringLiteral("параметры.txt"));
  if (path) vkprobe::request::WriteParamFile(*path, ListBox1->Items());
}

void TForm1::OpenParamFile(const std::string& path) {
  ReplaceParamLines(vkprobe::request::ReadParamFile(path));
}

void TForm1::ReplaceParamLines(const std::vector<std::string>& lines) {
  ListBox1->clear();
  for (const std::string& line : lines) ListBox1->Add(line);
}

void TForm1::ShowExchange() { Exchange().Open(); }

vkprobe::exchange::ExchangeWindow& TForm1::Exchange() {
  if (!exchange_window_) {
    exchange_window_ = new vkprobe::exchange::ExchangeWindow(IdHTTP1.Journal());
    vkprobe::exchange::CallActions& actions = exchange_window_->Actions();
    connect(&actions, &vkprobe::exchange::CallActions::Resend, this, &TForm1::ResendCall);
    connect(&actions, &vkprobe::exchange::CallActions::ToParamList, this,
            &TForm1::ReplaceParamLines);
  }
  return *exchange_window_;
}

void TForm1::ResendCall(const vkprobe::http::Hop& post,
                        const vkprobe::request::Signature& signature) {
  Exchange().SignedCall(IdHTTP1.Journal().NextCall(), signature);
  IdHTTP1.Resend(post);
  IdHTTP1.Disconnect();
}

void TForm1::LoginSessionCaptured(const std::string& session_id, bool accepted) {
  FSessionId = session_id;
  if (!accepted) return;
  // The leading line break keeps the first row, the user id's, blank until ReadUserId has fetched
  // it; the session id goes in the second.
  Label2->setText(vkprobe::ui::ToQString("\n" + FSessionId));
  ReadUserId();
}

// Relies on FSessionId being stored already, since the cookie header is built from it.
void TForm1::ReadUserId() {
  Form2->hide();
  IdHTTP1.CustomHeaders.Clear();
  IdHTTP1.CustomHeaders.SetText(vkprobe::request::SessionCookieLine(FSessionId));
  const std::string page = IdHTTP1.GetPage(settings_.site_root + "/");
  // In a page with "id: 12345," the comma is the 10th character counted from "id: ", so 10 - 1 - 4
  // = 5 characters are taken, "12345". Without a match UserId becomes empty and the label's first
  // row blank.
  UserId = vkprobe::login::CutUserId(page);
  Label2->setText(vkprobe::ui::ToQString(UserId + "\n" + FSessionId));
}
