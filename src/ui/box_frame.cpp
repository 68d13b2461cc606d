#include "ui/box_frame.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace vkprobe::ui {

namespace {

class DevicePixelFrame : public QObject {
 public:
  explicit DevicePixelFrame(QAbstractScrollArea& box) : QObject(&box), box_(box) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &box_) return false;
    switch (event->type()) {
      case QEvent::Paint:
        // The box itself paints only its frame (and the corner between two scroll bars,
        // which these boxes never show); its content is the viewport's.
        Paint();
        return true;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        box_.update();
        return false;
      default:
        return false;
    }
  }

 private:
  void Paint() {
    QPainter painter(&box_);
    // From here on a unit is one pixel of the screen, and the box's pixels are those the
    // toolkit rounds its bounds to.
    const QTransform to_device = painter.deviceTransform();
    const QRect device = to_device.mapRect(box_.rect());
    painter.setWorldTransform(to_device.inverted());
    // Between the frame and the viewport the box's own colour, not the window's.
    painter.fillRect(device, box_.palette().base());

    QStyleOptionFrame option;
    option.initFrom(&box_);
    option.rect = device;
    option.frameShape = box_.frameShape();
    option.lineWidth = box_.lineWidth();
    option.midLineWidth = box_.midLineWidth();
    if (box_.frameShadow() == QFrame::Sunken) option.state |= QStyle::State_Sunken;
    if (box_.frameShadow() == QFrame::Raised) option.state |= QStyle::State_Raised;
    box_.style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, &box_);

    if (box_.hasFocus()) {
      painter.setPen(box_.palette().color(QPalette::Highlight));
      painter.drawRect(device.adjusted(0, 0, -1, -1));
    }
  }

  QAbstractScrollArea& box_;
};

}  // namespace

void FrameOnDevicePixels(QAbstractScrollArea& box) {
  box.installEventFilter(new DevicePixelFrame(box));
}

}  // namespace vkprobe::ui
