// The two windows under a real window manager (openbox on Xvfb): where the login window comes
// back after it was moved and closed, and which window the user can bring to the front.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include "forms.h"
#include "login/Unit2.h"
#include "main/Unit1.h"

namespace vkprobe::ui::test {
namespace {

constexpr int kWindowManagerMs = 5000;

// What the user does with the mouse, sent through the X server so that the window manager
// sees it (and not only the program).
void Xdotool(const QStringList& arguments) {
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0)
      << arguments.join(' ').toStdString();
}

QString WindowId(QWidget* window) { return QString::number(window->winId()); }

class WindowManagerTest : public ::testing::Test {
 protected:
  void ShowLoginWindow() {
    QTest::mouseClick(form_.Button1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2));
  }

  // Moved by the window manager, as by dragging its title bar: the program calls no move().
  void MoveLoginWindowTo(const QPoint& place) {
    Xdotool(
        {"windowmove", WindowId(Form2), QString::number(place.x()), QString::number(place.y())});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Form2->geometry().topLeft() == place; }, kWindowManagerMs))
        << Form2->geometry().x() << "," << Form2->geometry().y();
  }

  Forms forms_{OfflineSettings()};
  TForm1& form_ = forms_.Main();
};

TEST_F(WindowManagerTest, TheLoginWindowComesBackWhereTheUserLeftIt) {
  ShowLoginWindow();
  const QPoint place = Form2->geometry().topLeft() + QPoint(137, 91);
  MoveLoginWindowTo(place);
  Form2->close();
  ASSERT_TRUE(QTest::qWaitFor([] { return !Form2->windowHandle()->isExposed(); }));

  ShowLoginWindow();
  QTest::qWait(200);  // the window manager's placement, should it make one
  EXPECT_EQ(Form2->geometry().topLeft(), place);
}

TEST_F(WindowManagerTest, AClickOnTheMainWindowBringsItInFrontOfTheLoginWindow) {
  ShowLoginWindow();
  // The login window over the main window's right half.
  const QPoint main_place = form_.geometry().topLeft();
  MoveLoginWindowTo(main_place + QPoint(form_.width() / 2, 0));
  const QPoint overlap = form_.mapToGlobal(QPoint(form_.width() * 3 / 4, form_.height() / 2));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return QGuiApplication::topLevelAt(overlap) == Form2->windowHandle(); },
                      kWindowManagerMs));

  const QPoint label5 = form_.Label5->mapToGlobal(QPoint(2, 2));
  Xdotool({"mousemove", QString::number(label5.x()), QString::number(label5.y()), "click", "1"});
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return QGuiApplication::topLevelAt(overlap) == form_.windowHandle(); },
                      kWindowManagerMs));
}

}  // namespace
}  // namespace vkprobe::ui::test
