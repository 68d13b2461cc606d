// The browser view on Qt WebEngine, built into the vkprobe_browser library. It only relays:
// what the pages mean is the login window's business.
#include <QAccessible>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "login/browser_view.h"

namespace vkprobe::login {
namespace {

QLoggingCategory::CategoryFilter previous_log_filter = nullptr;

// The engine's start-up report of its OpenGL set-up reads the shared context's format without
// checking that there is one, so without a context it must stay off.
void WithoutEngineGlReport(QLoggingCategory* category) {
  if (previous_log_filter) previous_log_filter(category);
  if (qstrcmp(category->categoryName(), "qt.webenginecontext") == 0) {
    category->setEnabled(QtInfoMsg, false);
  }
}

// Without a shared OpenGL context (a display that offers no OpenGL) the engine's scene graph
// renders in software and Chromium keeps off the GPU. Chosen before the first view exists.
void ChooseSoftwareRenderingWithoutGl() {
  static bool chosen = false;
  if (chosen || QOpenGLContext::globalShareContext()) return;
  chosen = true;
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  flags += " --disable-gpu";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
  previous_log_filter = QLoggingCategory::installFilter(WithoutEngineGlReport);
}

// The engine builds the page's accessibility tree, which a screen reader reads, only when this
// variable is set before its first view; a desktop whose accessibility is on (a screen
// reader's bridge has made the toolkit's accessibility active) asks for it.
void ShowThePageToAScreenReader() {
  if (QAccessible::isActive() &&
      !qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY")) {
    qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
  }
}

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
  vkprobe::login::ChooseSoftwareRenderingWithoutGl();
  vkprobe::login::ShowThePageToAScreenReader();
  return new vkprobe::login::WebBrowser(parent);
}
