// The details of one hop in the exchange window: the request as sent, the answer head, the
// answer body, the signature of an API post laid open (the secret masked), and "copy as curl".
//
// The body's text is made only once the event loop runs again after Show, and only while its
// tab is open, so that no hop listener of a running call makes it.
#pragma once

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include "http/journal.h"
#include "request/sign.h"

namespace vkprobe::exchange {

class HopView : public QWidget {
 public:
  explicit HopView(QWidget* parent = nullptr);
  ~HopView() override;

  // Shows `hop`, or nothing when it is null. `hop` must stay where it is until the next Show;
  // `signature` is that of its call, null when the call is no API post, and is read at once.
  void Show(const http::Hop* hop, const request::Signature* signature);

  QTabWidget* tabs;
  QPlainTextEdit* request_text;
  QPlainTextEdit* answer_head_text;
  QWidget* body_page;
  QCheckBox* body_as_received;
  QPlainTextEdit* body_text;
  QPlainTextEdit* signature_text;
  QPushButton* copy_curl;

 private:
  void ShowBody();
  void CopyCurl();

  const http::Hop* hop_ = nullptr;
  bool body_stale_ = true;
};

}  // namespace vkprobe::exchange
