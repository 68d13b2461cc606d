// The login window's embedded browser behind a small interface. Its one implementation
// lives in the vkprobe_browser library, which the login window loads the first time it is
// shown, so that the program starts without loading the browser engine at all.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

namespace vkprobe::login {

class BrowserView {
 public:
  virtual ~BrowserView() = default;

  // The view itself, a child of the window the browser was made for.
  virtual QWidget* Widget() = 0;

  // A plain GET of `url` in the top-level frame, also while another load is in progress.
  virtual void Navigate(const QUrl& url) = 0;

  // Called after every finished load of the top-level frame, failed loads included.
  virtual void OnLoadFinished(std::function<void()> handler) = 0;

  // The top-level document's markup, or nothing (at once) when no document was loaded.
  virtual void ReadMarkup(std::function<void(std::optional<QString>)> done) = 0;

  // The value of `script` run in the top-level document, as the page's own scripts see it;
  // null when it failed or gave nothing.
  virtual void RunJavaScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
};

// The library's one exported function, looked up by this name.
using CreateBrowserViewFunction = BrowserView* (*)(QWidget* parent);
inline constexpr char kCreateBrowserViewSymbol[] = "vkprobe_create_browser_view";

}  // namespace vkprobe::login
