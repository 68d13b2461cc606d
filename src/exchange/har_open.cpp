/*
 * Brings HAR files into the journal by two routes, a button with a file dialog and drops on the
 * window, which meet in OpenHar. The file's name goes along as the origin of its hops, and the
 * title and the list's mark later tell imported hops from the client's own by that origin not
 * being empty.
 */
#include "exchange/har_open.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <vector>

#include "exchange/hop_text.h"
#include "http/har_read.h"
#include "ui/file_dialog.h"

namespace vkprobe::exchange {

namespace {

// The local ".har" files among what is dragged, in the order given.
std::vector<std::string> HarFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data) return files;
  for (const QUrl& url : data->urls()) {
    // The ending is matched in any case, so "LOG.HAR" counts, while remote URLs are passed over.
    if (url.isLocalFile() && url.fileName().endsWith(QStringLiteral(".har"), Qt::CaseInsensitive)) {
      files.push_back(url.toLocalFile().toStdString());
    }
  }
  return files;
}

// Takes the drops of HAR files on the window it watches.
class HarDrop : public QObject {
 public:
  // The window is the parent and so deletes the filter, which is why HarOpening keeps no pointer
  // to it.
  HarDrop(QWidget& window, http::Journal& journal) : QObject(&window), journal_(journal) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDropEvent*>(event);
      // Returning false leaves a drag without HAR files to the window's own handling.
      if (HarFiles(drag->mimeData()).empty()) return false;
      drag->acceptProposedAction();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::vector<std::string> files = HarFiles(drop->mimeData());
      if (files.empty()) return false;
      drop->acceptProposedAction();
      // An Error from one file ends the loop: the files before it are already in the journal and
      // those after it are not opened.
      for (const std::string& file : files) OpenHar(file, journal_);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  http::Journal& journal_;
};

}  // namespace

void OpenHar(const std::string& path, http::Journal& journal) {
  // The file is read in full before Import is called, so a failed read leaves the journal as it
  // was. Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path as
  // the name.
  journal.Import(http::ReadHarFile(path), path.substr(path.rfind('/') + 1));
}

QPushButton* HarOpening(QWidget& window, http::Journal& journal) {
  new HarDrop(window, journal);
  auto* button = new QPushButton(QStringLiteral("Открыть HAR…"));
  button->setObjectName(QStringLiteral("open_har"));
  button->setAccessibleName(QStringLiteral("Открыть журнал HAR"));
  QObject::connect(button, &QPushButton::clicked, &window, [&window, &journal] {
    const std::optional<std::string> path =
        ui::OpenFileName(&window, QStringLiteral("Открыть HAR"));
    if (path) OpenHar(*path, journal);
  });
  return button;
}

QString ImportMark(const http::Hop& hop) {
  return hop.origin.empty() ? QString() : QStringLiteral(" (импорт)");
}

QString ExchangeTitle(const http::Hop* hop) {
  QString title = QStringLiteral("Обмен с сервером");
  if (hop && !hop->origin.empty()) title += QStringLiteral(" — из ") + BytesAsText(hop->origin);
  return title;
}

}  // namespace vkprobe::exchange
