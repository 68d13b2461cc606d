// The details of one hop in the exchange window, tab by tab: the request as sent with its
// form fields decoded, the answer head as a table of headers or as received, the answer body,
// the cookies sent and set, and the signature of an API post laid open (the secret masked);
// above them the hop's timing line, below them a find bar (Ctrl+F, F3, Shift+F3) and the
// buttons that copy the URL, the body or a curl command (also Ctrl+Shift+C), or save the body's
// exact bytes. Ctrl+Tab and Ctrl+PgDn go to the next tab, Ctrl+Shift+Tab and Ctrl+PgUp back,
// wherever the focus is in the window.
//
// The body's text is made only once the event loop runs again after Show, and only while its
// tab is open, so that no hop listener of a running call makes it.
//
// Its parts are reached by their object names: "tabs", "request_page", "request_text", ...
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
#include "exchange/journal_search.h"
#include "http/journal.h"
#include "request/sign.h"
#include "ui/one_line_label.h"

namespace vkprobe::exchange {

class HopView : public QWidget {
 public:
  explicit HopView(QWidget* parent = nullptr);
  ~HopView() override;

  // Shows `hop`, or nothing when it is null. `hop` must stay where it is until the next Show;
  // `signature` is that of its call, null when the call is no API post, and is read at once.
  void Show(const http::Hop* hop, const request::Signature* signature);

  // Closes the find bar; false when it was not open.
  bool CloseFind();

  // The find bar's search across every call (see FindBar::SetSearchAcross).
  void SetSearchAcross(FindBar::Search search, FindBar::ShowMatch show);
  void FoundAcross(std::size_t count, bool done);
  // Shows `match` of the hop shown, in its tab: the request's and the body's views, the form's
  // table, and the answer head as received.
  void ShowMatch(const JournalMatch& match);

 private:
  QWidget* RequestPage();
  QWidget* AnswerHeadPage();
  QWidget* BodyPage();
  QWidget* SignaturePage();
  QLayout* Buttons();
  void Connect();
  void AddShortcuts();

  void ShowHeaders(const http::Hop& hop);
  void ShowCookies(const http::Hop& hop);
  void ShowBody();
  // The tab `step` tabs on, round the end.
  void SwitchTab(int step);
  // The view of the open tab that the find bar searches.
  QWidget* Searched() const;
  void SearchAgain();
  void CopyUrl();
  void CopyBody();
  void SaveBody();
  void CopyCurl();

  ui::OneLineLabel* timing_;
  QTabWidget* tabs_;
  QWidget* request_page_;
  ByteView* request_text_;
  QTreeWidget* form_fields_;  // hidden for a hop that posted no form
  QWidget* answer_head_page_;
  QCheckBox* answer_head_as_received_;
  QTreeWidget* answer_headers_;  // a row per answer block, its headers below it
  QPlainTextEdit* answer_head_text_;
  QWidget* body_page_;
  QCheckBox* body_as_received_;
  ByteView* body_text_;
  QCheckBox* body_wrap_;
  QCheckBox* body_as_tree_;
  AnswerTree* body_tree_;
  QTreeWidget* cookies_;  // a row for those sent and one for those set, the cookies below
  QWidget* signature_page_;
  QPlainTextEdit* signature_text_;
  FindBar* find_;
  QPushButton* copy_url_;
  QPushButton* copy_body_;
  QPushButton* save_body_;
  QPushButton* copy_curl_;

  const http::Hop* hop_ = nullptr;
  bool body_stale_ = true;
};

}  // namespace vkprobe::exchange
