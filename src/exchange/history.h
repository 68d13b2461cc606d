// The journal kept between runs while the user wants it (http/history_file.h has the file):
// read back into the journal when the program starts, written again after each change, and the
// exchange window's check box that turns it on and off. Both go by the file being there, so
// the choice is remembered with the history itself and nothing is written while it is off.
#pragma once

#include <QCheckBox>
#include <QObject>
#include <QTimer>
#include <string>

#include "http/journal.h"

namespace vkprobe::exchange {

// The user's history file, below $XDG_STATE_HOME.
std::string UserHistoryPath();

class HistoryKeeper : public QObject {
 public:
  // Reads the history at `path` back into `journal`, which outlives the keeper, and keeps the
  // file up to date from then on while it is kept. A file that cannot be read is put aside and
  // said so once, and the journal starts empty.
  HistoryKeeper(http::Journal& journal, std::string path);
  // Writes the last change, should it wait still.
  ~HistoryKeeper() override;

 private:
  // Writes the journal, when the history is kept.
  void Write();

  http::Journal& journal_;
  std::string path_;
  // A call's hops end in a burst: they are written together once it is over.
  QTimer pending_;
};

// The check box "Сохранять журнал между запусками" (object name "keep_history"), ticked while
// the history at `path` is kept. Ticking it writes `journal` there at once; clearing it
// removes the file.
QCheckBox* HistoryBox(const http::Journal& journal, const std::string& path);

}  // namespace vkprobe::exchange
