// The browser view on Qt WebEngine, built into the vkprobe_browser library. It only relays:
// what the pages mean is the login window's business.
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "login/browser_view.h"

namespace vkprobe::login {
namespace {

class WebBrowser : public BrowserView {
 public:
  // An off-the-record profile (no storage name): nothing reaches the disk and the cookies
  // live as long as the program.
  explicit WebBrowser(QWidget* parent)
      : profile_(new QWebEngineProfile()), view_(new QWebEngineView(parent)) {
    view_->setPage(new QWebEnginePage(profile_, view_));
  }

  // The page must go before its profile; the window may already have taken the view with it.
  ~WebBrowser() override {
    delete view_.data();
    delete profile_;
  }

  QWidget* Widget() override { return view_; }

  void Navigate(const QUrl& url) override { view_->load(url); }

  void OnLoadFinished(std::function<void()> handler) override {
    QObject::connect(view_, &QWebEngineView::loadFinished,
                     [handler = std::move(handler)](bool) { handler(); });
  }

  void ReadMarkup(std::function<void(std::optional<QString>)> done) override {
    if (view_->url().isEmpty()) {
      done(std::nullopt);
      return;
    }
    view_->page()->toHtml([done = std::move(done)](const QString& markup) { done(markup); });
  }

  void RunJavaScript(const QString& script, std::function<void(const QVariant&)> done) override {
    view_->page()->runJavaScript(script, done);
  }

 private:
  QWebEngineProfile* profile_;
  QPointer<QWebEngineView> view_;
};

}  // namespace
}  // namespace vkprobe::login

extern "C" Q_DECL_EXPORT vkprobe::login::BrowserView* vkprobe_create_browser_view(QWidget* parent) {
  return new vkprobe::login::WebBrowser(parent);
}
