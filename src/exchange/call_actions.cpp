/*
 * Builds a row of three buttons and enables them only for a call they can act on. Show decides
 * that: it finds the call's first hop in the journal and keeps its serial with a copy of the
 * signature, which the click handlers read later. The hop itself is looked up by serial again at
 * the click, because the journal may have dropped it since. Results leave through the two signals
 * and the clipboard.
 */
#include "exchange/call_actions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>

#include "exchange/call_lines.h"
#include "ui/qt_text.h"

namespace vkprobe::exchange {

namespace {

QPushButton* ActionButton(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

// The call's first hop, the one that posted its lines.
const http::Hop* FirstHopOf(const http::Journal& journal, std::uint64_t call) {
  // The first match wins, so this relies on the journal listing a call's hops in order, the post
  // ahead of the redirects it led to.
  for (const http::Hop& hop : journal.Hops()) {
    if (hop.call == call) return &hop;
  }
  return nullptr;
}

}  // namespace

CallActions::CallActions(const http::Journal& journal, QWidget* parent)
    : QWidget(parent), journal_(journal) {
  setObjectName(QStringLiteral("call_actions"));
  resend_ = ActionButton(QStringLiteral("Повторить"), QStringLiteral("resend"), this);
  resend_->setAccessibleName(QStringLiteral("Повторить вызов теми же байтами"));
  to_param_list_ =
      ActionButton(QStringLiteral("В список параметров"), QStringLiteral("to_param_list"), this);
  to_param_list_->setAccessibleName(QStringLiteral("Строки вызова в список параметров"));
  // The ampersand makes E the button's shortcut letter and is not displayed.
  copy_command_ = ActionButton(QStringLiteral("Копировать как vkprob&e-call"),
                               QStringLiteral("copy_vkprobe_call"), this);
  copy_command_->setAccessibleName(QStringLiteral("Копировать как команду vkprobe-call"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(resend_);
  layout->addWidget(to_param_list_);
  layout->addWidget(copy_command_);
  layout->addStretch();

  connect(resend_, &QPushButton::clicked, this, [this] {
    // Once the journal has dropped the post, a click does nothing. Show sets the serial and
    // signature_ together.
    if (const http::Hop* post = Post()) emit Resend(*post, *signature_);
  });
  connect(to_param_list_, &QPushButton::clicked, this, [this] {
    // Needs only the copied signature, so it still works after the journal has dropped the post.
    if (signature_) emit ToParamList(OwnLines(*signature_));
  });
  connect(copy_command_, &QPushButton::clicked, this, &CallActions::CopyCommand);
  // Must come after the buttons exist, since it sets their state and tips; with no call they start
  // disabled.
  Show(nullptr, nullptr);
}

void CallActions::Show(const http::Hop* hop, const request::Signature* signature) {
  // Whichever hop of the call is selected, the first one is judged, so a selected redirect still
  // offers its call's post.
  const http::Hop* post = hop && signature ? FirstHopOf(journal_, hop->call) : nullptr;
  const bool api_post = post && post->method == "POST" && !post->form_lines.empty();
  post_serial_ = api_post ? post->serial : 0;
  signature_.reset();
  if (api_post) signature_ = *signature;

  // Empty exactly when api_post holds, which is what the tips below test.
  const QString why = !hop ? QStringLiteral("Нет выбранного вызова")
                      : !api_post ? QStringLiteral("Не вызов API, подписанный в этом сеансе")
                                  : QString();
  resend_->setEnabled(api_post);
  resend_->setToolTip(why.isEmpty() ? QStringLiteral("Послать те же байты ещё раз, без новой "
                                                     "подписи; ответ придёт новым вызовом")
                                    : why);
  to_param_list_->setEnabled(api_post);
  to_param_list_->setToolTip(
      why.isEmpty()
          ? QStringLiteral("Строки вызова без api_id, sid и sig в список параметров главного окна")
          : why);
  // A signed call may still have no command, and the reason then becomes the tip. signature_ is
  // read only where it was just filled.
  const std::optional<std::string> no_command =
      api_post ? WhyNoVkprobeCallCommand(*signature_) : std::nullopt;
  copy_command_->setEnabled(api_post && !no_command);
  copy_command_->setToolTip(
      !why.isEmpty() ? why
      : no_command   ? ui::ToQString(*no_command)
                     : QStringLiteral("Команда, которая подпишет те же строки заново секретом "
                                        "из настроек; секрета в ней нет"));
}

const http::Hop* CallActions::Post() const {
  for (const http::Hop& hop : journal_.Hops()) {
    if (hop.serial == post_serial_) return &hop;
  }
  return nullptr;
}

void CallActions::CopyCommand() {
  if (!signature_ || WhyNoVkprobeCallCommand(*signature_)) return;
  QGuiApplication::clipboard()->setText(ui::ToQString(VkprobeCallCommand(*signature_)));
}

}  // namespace vkprobe::exchange
