// The main window: the login button, the two-row login display, the parameter list with its
// add and delete buttons, the send button, the answer box and the HTTP client, plus the login
// state the request reads.
//
// How the login window meets it: Button1Click shows and raises Form2 and calls
// Form2->Navigate() with the login page address; start-up connects Form2's SessionCaptured to
// LoginSessionCaptured, which stores FSessionId and, for an accepted session, shows it in
// Label2 and runs ReadUserId. Errors thrown anywhere in these handlers reach the error box
// through vkprobe::app::Application::notify() (or the login window's browser callbacks).
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/exchange_window.h"
#include "exchange/history.h"
#include "http/http_client.h"
#include "settings/settings.h"
#include "ui/list_box.h"
#include "ui/static_text.h"

class TForm1 : public QWidget {
 public:
  explicit TForm1(const vkprobe::settings::Settings& settings);
  ~TForm1() override;

  vkprobe::ui::StaticText* Label1;
  vkprobe::ui::StaticText* Label2;
  vkprobe::ui::StaticText* Label3;
  vkprobe::ui::StaticText* Label4;
  vkprobe::ui::StaticText* Label5;
  QPushButton* Button1;
  vkprobe::ui::ListBox* ListBox1;
  QPlainTextEdit* Memo1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  vkprobe::http::HttpClient IdHTTP1;

  // Shows the login window and loads the login page in it.
  void Button1Click();
  // Sends the signed request built from the list and shows the answer in Memo1.
  void Button2Click();
  // Adds, edits and deletes parameter lines.
  void Button3Click();
  void ListBox1DblClick();
  void Button4Click();

  // Parameter sets kept as files, in the --params format: ListBox1's context menu (Ctrl+O and
  // Ctrl+S while the list has focus) asks for the file; a file dropped on the list is opened.
  void OpenParamSet();
  void SaveParamSet();
  // Replaces the list with the file's lines, as typing them in that order would; a refused
  // file leaves the list as it was.
  void OpenParamFile(const std::string& path);

  // Shows the exchange window (Ctrl+L, or the last item of Memo1's context menu).
  void ShowExchange();
  // Made at the first post or the first showing, so that start-up does not pay for it; it
  // lists the hops that went before from the journal.
  vkprobe::exchange::ExchangeWindow& Exchange();

  // The login window's report of a captured session id: stored whether or not it was
  // accepted (later requests use it as it is); an accepted one is shown and the user id looked
  // up.
  void LoginSessionCaptured(const std::string& session_id, bool accepted);

  // After a captured login: hides the login window, fetches the home page with the session
  // cookie, cuts the user id out of it and shows user id and session id in Label2.
  void ReadUserId();

 private:
  // The menu, the keys and the drop of the parameter sets.
  void ConnectParamSets();
  // The list's lines replaced by `lines`, as typing them in that order would.
  void ReplaceParamLines(const std::vector<std::string>& lines);
  // The exchange window's "Повторить": the post's bytes again, its answer a new call there.
  void ResendCall(const vkprobe::http::Hop& post, const vkprobe::request::Signature& signature);

  // One signed call of `lines` as the send button makes it, its answer in Memo1; when the
  // answer is error 14, the captcha dialog, and on OK the same lines with the captcha's two.
  void SendLines(const std::vector<std::string>& lines);
  // The captcha of `answer`, when it asks for one, as the user reads it: its id and code.
  std::optional<std::pair<std::string, std::string>> AnswerCaptcha(const std::string& answer);

  const vkprobe::settings::Settings settings_;
  std::string FSessionId;
  vkprobe::exchange::ExchangeWindow* exchange_window_ = nullptr;
  // After IdHTTP1, so that it goes first: it writes the journal's last change.
  std::unique_ptr<vkprobe::exchange::HistoryKeeper> history_;
};

// The main window, created first at start-up.
extern TForm1* Form1;

// The logged-in user's id, 8-bit digits; empty until the home page has told it.
extern std::string UserId;
