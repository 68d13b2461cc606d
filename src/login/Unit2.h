// The login window: hidden from start-up, shown by the main window's login button, closing it
// only hides it (the page, its cookies and a load in progress survive) and comes back where
// the user left it. It is a window of its own, not transient for the main window, so that
// either can be in front; resizable, with minimise and maximise buttons. Its being open does
// not keep the program running once the main window is closed.
//
// Its browser, WebBrowser1, fills the window. It comes from the vkprobe_browser library,
// loaded the first time the window is shown. Every finished load runs
// WebBrowser1DocumentComplete, which captures the session once a page says "Login success"
// and reports it upward by a signal; the window knows nothing of the main window.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "login/browser_view.h"

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  TForm2();

  // Loads `url` (an 8-bit text) in the window's browser with a plain GET.
  void Navigate(const std::string& url);

  // The browser's notification after every finished load, whether the window is visible or
  // not: on the success page it reports the session id it cut from the cookies through
  // SessionCaptured, then, when the id is too short to be one, tells the user that the login
  // failed and hides itself.
  void WebBrowser1DocumentComplete();

  // Null until the window has been shown. Being a member, it goes (page first, then its
  // profile) before the window's children, which may hold its view.
  std::unique_ptr<vkprobe::login::BrowserView> WebBrowser1;

 signals:
  // A session id cut from the success page's cookies, `accepted` when it is long enough to
  // stand for a login; the receiver's errors end the capture and reach the error box.
  void SessionCaptured(const std::string& session_id, bool accepted);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void CaptureSession(const QVariant& cookie_text);

  // Counts finished loads, so that the steps of an earlier one, still waiting for the
  // browser, give way to the latest.
  int load_count_ = 0;
};

// The login window, created hidden at start-up and kept until the program ends.
extern TForm2* Form2;
