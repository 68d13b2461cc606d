// Opening a HAR log in the exchange window: "Открыть HAR…" and a ".har" file dropped on the
// window put the log's entries into the journal as calls, each hop marked with the file's
// name, so the window lists, shows and saves them as it does the client's own.
#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <string>

#include "http/journal.h"

namespace vkprobe::exchange {

// Reads the HAR file at `path` into `journal`; throws vkprobe::Error when it is no log.
void OpenHar(const std::string& path, http::Journal& journal);

// The button "Открыть HAR…" (object name "open_har"), and drops of ".har" files on `window`,
// both opening into `journal`, which outlives the window.
QPushButton* HarOpening(QWidget& window, http::Journal& journal);

// What the list adds to the time of a hop read back from a file: " (импорт)"; "" for others.
QString ImportMark(const http::Hop& hop);

// The exchange window's title while it shows `hop` (null for none): where a hop read back
// from a file came from follows the window's name.
QString ExchangeTitle(const http::Hop* hop);

}  // namespace vkprobe::exchange
