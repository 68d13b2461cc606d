#include "ui/message_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "ui/accessible_text.h"
#include "ui/app_title.h"
#include "ui/caption_room.h"
#include "ui/mnemonic_text.h"
#include "ui/qt_text.h"
#include "ui/screen_centre.h"

namespace vkprobe::ui {

namespace {

constexpr int kTabColumns = 8;

// The text laid out once, at most `max_width` wide, with its mnemonics underlined. A label to
// screen readers, named by the text as shown.
class WrappedText : public QLabel {
 public:
  WrappedText(const MnemonicText& text, int max_width, QWidget* parent) : QLabel(parent) {
    setAccessibleName(AccessibleName(text.visible));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(kTabColumns * fontMetrics().averageCharWidth());
    layout_.setText(text.visible);
    layout_.setFont(font());
    layout_.setTextOption(option);
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QList<QTextLayout::FormatRange> formats;
    for (const qsizetype position : text.underlined) {
      formats.append({static_cast<int>(position), 1, underline});
    }
    layout_.setFormats(formats);

    qreal height = 0;
    qreal width = 0;
    layout_.beginLayout();
    // Each line goes below the ones before it. createLine gives an invalid line once the text is
    // used up, which ends the loop; a LineSeparator ends a line before max_width is reached.
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
      line.setLineWidth(max_width);
      line.setPosition({0, height});
      height += line.height();
      width = std::max(width, line.naturalTextWidth());
    }
    layout_.endLayout();
    // Rounded up, since dropping the fraction could clip the last column or row: a width of 120.25
    // gives 121.
    setFixedSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    layout_.draw(&painter, {0, 0});
  }

 private:
  QTextLayout layout_;
};

}  // namespace

MessageDialog::MessageDialog(const std::string& text) : text_(text) {
  setWindowTitle(ApplicationTitle());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  const int max_width = QGuiApplication::primaryScreen()->geometry().width() / 2;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(new WrappedText(ParseMnemonics(ToQString(text)), max_width, this));
  layout->addLayout(buttons);
  KeepRoomForCaption(*layout, windowTitle());
  CentreOnScreen(*this);
}

void ShowMessage(const std::string& text) {
  MessageDialog dialog(text);
  dialog.exec();
}

}  // namespace vkprobe::ui
