// The login window: hidden from start-up, shown by the main window's login button, closing it
// only hides it (the page, its cookies and a load in progress survive) and comes back where
// the user left it. It is a window of its own, not transient for the main window, so that
// either can be in front; resizable, with minimise and maximise buttons. Its being open does
// not keep the program running once the main window is closed.
//
// Its browser, WebBrowser1, fills the window. It comes from the vkprobe_browser library,
// loaded the first time the window is shown. Every finished load runs
// WebBrowser1DocumentComplete, which captures the session once a page says "Login success".
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "login/browser_view.h"

class TForm2 : public QWidget {
 public:
  TForm2();

  // Loads `url` (an 8-bit text) in the window's browser with a plain GET.
  void Navigate(const std::string& url);

  // The browser's notification after every finished load, whether the window is visible or
  // not: on the success page it stores the session id in the main window and hands over to
  // its ReadUserId, or reports a failed login.
  void WebBrowser1DocumentComplete();

  // Null until the window has been shown. Being a member, it goes (page first, then its
  // profile) before the window's children, which may hold its view.
  std::unique_ptr<vkprobe::login::BrowserView> WebBrowser1;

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
