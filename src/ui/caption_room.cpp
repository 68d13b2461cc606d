#include "ui/caption_room.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>

namespace vkprobe::ui {

namespace {

constexpr int kTitlePixelSize = 14;
constexpr int kButtonWidth = 18;
constexpr int kButtonSpacing = 5;
constexpr int kTitleButtons = 3;
constexpr int kBorder = 3;
// From the window's edge to where the caption is clipped.
constexpr int kButtonsRoom =
    kBorder + kTitleButtons * kButtonWidth + (kTitleButtons - 1) * kButtonSpacing + kButtonSpacing;

}  // namespace

int CaptionWidth(const QString& caption) {
  QFont title_font = QGuiApplication::font();
  title_font.setPixelSize(kTitlePixelSize);
  const int drawn = QFontMetrics(title_font).horizontalAdvance(caption);
  const int placed = QFontMetrics(QGuiApplication::font()).horizontalAdvance(caption);
  // It starts half its placed width left of the middle and runs on its drawn width, which has
  // to end where the buttons' room begins.
  return std::max(2 * drawn - placed, drawn) + 2 * kButtonsRoom;
}

void KeepRoomForCaption(QBoxLayout& layout, const QString& caption) {
  const QMargins margins = layout.contentsMargins();
  layout.addStrut(CaptionWidth(caption) - margins.left() - margins.right());
}

}  // namespace vkprobe::ui
