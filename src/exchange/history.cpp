#include "exchange/history.h"

#include <QScopeGuard>
#include <QSignalBlocker>
#include <utility>

#include "error.h"
#include "http/history_file.h"
#include "request/session_mask.h"
#include "settings/settings_file.h"
#include "ui/error_box.h"

namespace vkprobe::exchange {

std::string UserHistoryPath() { return http::HistoryPath(settings::StateHome()); }

HistoryKeeper::HistoryKeeper(http::Journal& journal, std::string path)
    : journal_(journal), path_(std::move(path)) {
  http::History history = http::ReadHistory(path_);
  journal_.Import(std::move(history.hops), http::kHistoryOrigin);
  pending_.setSingleShot(true);
  pending_.setInterval(0);
  connect(&pending_, &QTimer::timeout, this, &HistoryKeeper::Write);
  journal_.OnChange([this] { pending_.start(); });
  if (!history.damage.empty()) {
    // Once the windows are up, through the one error box; the history stays kept.
    QTimer::singleShot(0, this, [this, damage = std::move(history.damage)] {
      http::WriteHistory(path_, journal_.Hops(), request::kSessionMask);
      throw Error(damage);
    });
  }
}

HistoryKeeper::~HistoryKeeper() {
  journal_.OnChange(nullptr);
  if (!pending_.isActive()) return;
  // The program ends in the turn of the change: no event handler is left to report for it.
  try {
    Write();
  } catch (const Error& error) {
    ui::ShowError(error);
  }
}

void HistoryKeeper::Write() {
  if (http::HistoryKept(path_)) http::WriteHistory(path_, journal_.Hops(), request::kSessionMask);
}

QCheckBox* HistoryBox(const http::Journal& journal, const std::string& path) {
  auto* box = new QCheckBox(QStringLiteral("Сохранять журнал между запусками"));
  box->setObjectName(QStringLiteral("keep_history"));
  box->setChecked(http::HistoryKept(path));
  QObject::connect(box, &QCheckBox::toggled, box, [box, &journal, path](bool on) {
    // The box tells what the disk holds, also when writing or removing failed.
    const auto tell = qScopeGuard([box, &path] {
      const QSignalBlocker quiet(box);
      box->setChecked(http::HistoryKept(path));
    });
    if (on) {
      http::WriteHistory(path, journal.Hops(), request::kSessionMask);
    } else {
      http::RemoveHistory(path);
    }
  });
  return box;
}

}  // namespace vkprobe::exchange
