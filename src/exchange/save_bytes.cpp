/*
 * Chains open, write and commit, stopping at the first failure and throwing it with Qt's reason.
 */
#include "exchange/save_bytes.h"

#include <QSaveFile>

#include "error.h"
#include "ui/qt_text.h"

namespace vkprobe::exchange {

void SaveBytes(const std::string& path, std::string_view bytes) {
  QSaveFile file(ui::ToQString(path));
  // A short write also fails; without the commit, the temporary file is discarded when `file` is
  // destroyed.
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                           static_cast<qint64>(bytes.size()) &&
                       file.commit();
  if (!written) {
    throw Error("cannot write the file " + path + ": " + ui::ToAnsi(file.errorString()));
  }
}

}  // namespace vkprobe::exchange
