// The exchange window's first size on an X server, at the scale this test runs at: the window,
// frame included, within the screen's room for windows, and every control of it on screen.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QHeaderView>
#include <QScreen>
#include <QTest>

#include "exchange/call_list.h"
#include "forms.h"

namespace vkprobe::ui::test {
namespace {

TEST(ExchangeFitTest, FirstSizeWithinTheScreen) {
  Forms forms(OfflineSettings());
  exchange::ExchangeWindow& window = forms.Main().Exchange();
  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect room = window.screen()->availableGeometry();
  // A window manager frames the window after it is shown; the window then fits itself in.
  EXPECT_TRUE(QTest::qWaitFor([&] { return room.contains(window.frameGeometry()); }))
      << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " in "
      << room.width() << "x" << room.height();
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window) || control->parentWidget() == nullptr) continue;
    if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QComboBox*>(control)) continue;
    const QRect at(control->mapTo(&window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(window.rect().contains(at)) << control->accessibleName().toStdString();
  }
  // The list's last column too.
  const QHeaderView& header = *window.hop_list->header();
  EXPECT_LE(
      header.sectionViewportPosition(exchange::kBodySize) + header.sectionSize(exchange::kBodySize),
      window.hop_list->viewport()->width());
}

}  // namespace
}  // namespace vkprobe::ui::test
