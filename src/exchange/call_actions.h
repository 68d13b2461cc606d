// The exchange window's actions on the selected call, an API post signed in this run:
// "Повторить" asks for its exact bytes to go out again, "В список параметров" hands its own
// lines to the main window's list, and "Копировать как vkprobe-call" copies the command that
// signs them again. For any other call they are disabled, the tip saying why. The main window,
// which owns the client and the list, answers the two signals.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/journal.h"
#include "request/sign.h"

namespace vkprobe::exchange {

class CallActions : public QWidget {
  Q_OBJECT

 public:
  // `journal` outlives the actions.
  explicit CallActions(const http::Journal& journal, QWidget* parent = nullptr);

  // The call of `hop` (null for none) and its signature (null when it is no API post signed in
  // this run), which is copied.
  void Show(const http::Hop* hop, const request::Signature* signature);

 signals:
  // The call's post, to go out again unchanged, and its signature, both valid until the
  // receiver returns or the journal drops the post.
  void Resend(const http::Hop& post, const request::Signature& signature);
  void ToParamList(const std::vector<std::string>& lines);

 private:
  // The shown call's post while the journal holds it, else null.
  const http::Hop* Post() const;
  void CopyCommand();

  const http::Journal& journal_;
  std::uint64_t post_serial_ = 0;
  std::optional<request::Signature> signature_;
  QPushButton* resend_;
  QPushButton* to_param_list_;
  QPushButton* copy_command_;
};

}  // namespace vkprobe::exchange
