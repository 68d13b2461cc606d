#include "ui/captcha_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

#include "ui/caption_room.h"
#include "ui/input_dialog.h"
#include "ui/qt_text.h"
#include "ui/screen_centre.h"

namespace vkprobe::ui {

namespace {

constexpr int kMaxLength = 32;  // codes are a few characters
constexpr int kFieldWidth = 200;

}  // namespace

std::optional<std::string> CaptchaBox(const CaptchaImage& image) {
  QDialog dialog;
  const QString caption = QStringLiteral("Введите код с картинки");
  dialog.setWindowTitle(caption);
  dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* picture = new QLabel(&dialog);
  picture->setAccessibleName(QStringLiteral("Картинка с кодом"));
  QImage decoded;
  if (!image.problem.empty()) {
    picture->setText(QStringLiteral("Картинка не загрузилась: ") + ToQString(image.problem));
    picture->setWordWrap(true);
  } else if (!decoded.loadFromData(reinterpret_cast<const uchar*>(image.bytes.data()),
                                   static_cast<int>(image.bytes.size()))) {
    picture->setText(QStringLiteral("Картинку не удалось прочесть"));
  } else {
    picture->setPixmap(QPixmap::fromImage(decoded));
  }
  auto* label = new QLabel(QStringLiteral("&Код:"), &dialog);
  auto* field = new QLineEdit(&dialog);
  field->setMaxLength(kMaxLength);
  field->setMinimumWidth(kFieldWidth);
  field->setAccessibleName(QStringLiteral("Код с картинки"));
  label->setBuddy(field);
  QHBoxLayout* buttons = OkCancelButtons(dialog);

  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(field);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(picture, 0, Qt::AlignHCenter);
  layout->addLayout(row);
  layout->addLayout(buttons);
  KeepRoomForCaption(*layout, caption);
  CentreOnScreen(dialog);
  field->setFocus();

  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ToAnsi(field->text());
}

}  // namespace vkprobe::ui
