// The details of one hop in the exchange window, tab by tab: the request as sent with its
// form fields decoded, the answer head as a table of headers or as received, the answer body,
// the cookies sent and set, and the signature of an API post laid open (the secret masked);
// above them the hop's timing line, below them a find bar (Ctrl+F, F3, Shift+F3) and the
// buttons that copy the URL, the body or a curl command, or save the body's exact bytes.
//
// The body's text is made only once the event loop runs again after Show, and only while its
// tab is open, so that no hop listener of a running call makes it.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

#include "exchange/answer_tree.h"
#include "exchange/byte_view.h"
#include "exchange/find_bar.h"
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

  QLabel* timing;
  QTabWidget* tabs;
  QWidget* request_page;
  QCheckBox* request_wrap;
  ByteView* request_text;
  QTreeWidget* form_fields;  // hidden for a hop that posted no form
  QWidget* answer_head_page;
  QCheckBox* answer_head_as_received;
  QTreeWidget* answer_headers;  // a row per answer block, its headers below it
  QPlainTextEdit* answer_head_text;
  QWidget* body_page;
  QCheckBox* body_as_received;
  QCheckBox* body_wrap;
  ByteView* body_text;
  QCheckBox* body_as_tree;
  AnswerTree* body_tree;
  QTreeWidget* cookies;  // a row for those sent and one for those set, the cookies below
  QPlainTextEdit* signature_text;
  FindBar* find;
  QPushButton* copy_url;
  QPushButton* copy_body;
  QPushButton* save_body;
  QPushButton* copy_curl;

 private:
  void ShowHeaders(const http::Hop& hop);
  void ShowCookies(const http::Hop& hop);
  void ShowBody();
  // The view of the open tab that the find bar searches.
  QWidget* Searched() const;
  void SearchAgain();
  void CopyUrl();
  void CopyBody();
  void SaveBody();
  void CopyCurl();

  const http::Hop* hop_ = nullptr;
  bool body_stale_ = true;
};

}  // namespace vkprobe::exchange
