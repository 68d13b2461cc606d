#include "ui/input_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/caption_room.h"
#include "ui/qt_text.h"
#include "ui/screen_centre.h"

namespace vkprobe::ui {

namespace {

constexpr int kMaxLength = 255;
constexpr int kFieldWidth = 260;

}  // namespace

QHBoxLayout* OkCancelButtons(QDialog& dialog) {
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  return buttons;
}

std::string InputBox(const QString& caption, const QString& prompt,
                     const std::string& default_text) {
  QDialog dialog;
  dialog.setWindowTitle(caption);
  dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* label = new QLabel(prompt, &dialog);
  label->setWordWrap(true);
  auto* field = new QLineEdit(&dialog);
  field->setMaxLength(kMaxLength);
  field->setMinimumWidth(kFieldWidth);
  field->setText(ToQString(default_text));
  field->selectAll();
  label->setBuddy(field);  // screen readers name the field by the prompt
  QHBoxLayout* buttons = OkCancelButtons(dialog);

  auto* layout = new QVBoxLayout(&dialog);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(label);
  layout->addWidget(field);
  layout->addLayout(buttons);
  KeepRoomForCaption(*layout, caption);
  CentreOnScreen(dialog);

  if (dialog.exec() != QDialog::Accepted) return default_text;
  return ToAnsi(field->text());
}

}  // namespace vkprobe::ui
