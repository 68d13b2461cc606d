/*
 * Makes the font from a family name found once and a fixed pixel size; an empty name leaves the
 * default family in place.
 */
#include "ui/window_font.h"

#include <QFile>
#include <QFontDatabase>

namespace vkprobe::ui {

namespace {

constexpr char kWineTahoma[] = "/usr/share/wine/fonts/tahoma.ttf";
constexpr int kPixelSize = 11;

QString LoadFamily() {
  if (QFile::exists(kWineTahoma)) {
    const QStringList families =
        QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(kWineTahoma));
    if (!families.isEmpty()) return families.front();
  }
  return {};
}

}  // namespace

QFont WindowFont() {
  // Loaded on the first call and kept, so the font file is registered once however many windows
  // ask.
  static const QString family = LoadFamily();
  QFont font;  // the toolkit's default sans unless Tahoma is there
  if (!family.isEmpty()) font.setFamily(family);
  font.setPixelSize(kPixelSize);
  return font;
}

}  // namespace vkprobe::ui
