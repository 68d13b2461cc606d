// The frames of the parameter list and the answer box as the screen shows them: whole on every
// side, at scale 1 and at the fractional scale this test also runs at, and in the highlight
// colour on the box that has the focus.
#include <gtest/gtest.h>
#include <QScreen>
#include <QTest>

#include "forms.h"

namespace vkprobe::ui::test {
namespace {

// The window as the screen shows it, one image pixel per screen pixel.
QImage Shot(QWidget& window) {
  return window.screen()
      ->grabWindow(window.winId())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The colours of the screen pixels along each side of `box`'s outermost ones, corners left out.
std::vector<QRgb> Edges(const QImage& shot, const QWidget& box) {
  const qreal scale = box.devicePixelRatioF();
  const QRect pixels = QTransform::fromScale(scale, scale).mapRect(box.geometry());
  std::vector<QRgb> edges;
  for (int x = pixels.left() + 2; x < pixels.right() - 1; ++x) {
    edges.push_back(shot.pixel(x, pixels.top()));
    edges.push_back(shot.pixel(x, pixels.bottom()));
  }
  for (int y = pixels.top() + 2; y < pixels.bottom() - 1; ++y) {
    edges.push_back(shot.pixel(pixels.left(), y));
    edges.push_back(shot.pixel(pixels.right(), y));
  }
  return edges;
}

TEST(BoxFrameTest, WholeOnEverySideAndHighlightedWithTheFocus) {
  Forms forms(OfflineSettings());
  TForm1& form = forms.Main();
  const QRgb window = form.palette().color(QPalette::Window).rgb();
  const QRgb base = form.palette().color(QPalette::Base).rgb();
  const QRgb highlight = form.palette().color(QPalette::Highlight).rgb();
  const std::pair<QWidget*, const char*> boxes[] = {{form.ListBox1, "ListBox1"},
                                                    {form.Memo1, "Memo1"}};
  for (const auto& entry : boxes) {
    QWidget* const focused = entry.first;
    SCOPED_TRACE(std::string("focus in ") + entry.second);
    focused->setFocus();
    QImage shot;
    // Until the focus has been painted; the checks below say what is wrong if it never is.
    static_cast<void>(QTest::qWaitFor([&] {
      shot = Shot(form);
      return Edges(shot, *focused).front() == highlight;
    }));
    const qreal scale = form.devicePixelRatioF();
    ASSERT_EQ(shot.size(), QTransform::fromScale(scale, scale).mapRect(form.rect()).size());
    for (const auto& [box, name] : boxes) {
      const std::vector<QRgb> edges = Edges(shot, *box);
      const auto count = [&](QRgb colour) {
        return std::count(edges.begin(), edges.end(), colour);
      };
      if (box == focused) {
        EXPECT_EQ(count(highlight), static_cast<long>(edges.size())) << name;
      } else {
        // The style's frame colour, neither the window's nor the box's own.
        EXPECT_EQ(count(window) + count(base) + count(highlight), 0) << name;
      }
    }
  }
}

}  // namespace
}  // namespace vkprobe::ui::test
