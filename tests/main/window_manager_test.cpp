// The two windows under a real window manager (openbox on Xvfb): where the login window comes
// back after it was moved and closed, which window the user can bring to the front, and the
// login window's staying off the taskbar.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "exchange/exchange_window.h"
#include "forms.h"
#include "login/Unit2.h"
#include "main/Unit1.h"
#include "modal_script.h"
#include "ui/app_title.h"
#include "ui/captcha_dialog.h"
#include "ui/input_dialog.h"
#include "ui/message_dialog.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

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

// What a screen reader calls the login window and the page in it.
TEST_F(WindowManagerTest, TheLoginWindowAndItsBrowserAreNamed) {
  ShowLoginWindow();
  const auto name = [](QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
  };
  EXPECT_EQ(name(Form2), u"Логин"_s);
  EXPECT_EQ(name(Form2->WebBrowser1->Widget()), u"Страница входа вконтакте"_s);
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

// A property of `window` as the window manager reads it, its raw bytes.
QByteArray Property(QWidget* window, const char* name, xcb_atom_t type) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11->connection();
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                            nullptr),
      &std::free);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window->winId(), atom->atom, type, 0, 64),
          nullptr),
      &std::free);
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
}

// The login window's EWMH states, as the window manager keeps them.
QStringList NetWmStates() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11->connection();
  const QByteArray states = Property(Form2, "_NET_WM_STATE", XCB_ATOM_ATOM);
  QStringList names;
  const auto* atoms = reinterpret_cast<const xcb_atom_t*>(states.constData());
  for (qsizetype i = 0; i < states.size() / 4; ++i) {
    std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> name(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atoms[i]), nullptr),
        &std::free);
    names << QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                 xcb_get_atom_name_name_length(name.get()));
  }
  return names;
}

TEST_F(WindowManagerTest, TheLoginWindowStaysOffTheTaskbarEachTimeItIsShown) {
  for (int showing = 1; showing <= 2; ++showing) {
    ShowLoginWindow();
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return NetWmStates().contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s); }, kWindowManagerMs))
        << "showing " << showing << ": " << NetWmStates().join(' ').toStdString();
    Form2->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return !Form2->windowHandle()->isExposed(); }));
  }
}

// The login and exchange windows have no taskbar entry, so a minimised one comes back, in
// front, through the control that opens it.
TEST_F(WindowManagerTest, AMinimisedWindowComesBackThroughTheControlThatOpensIt) {
  exchange::ExchangeWindow& exchange = form_.Exchange();
  const std::pair<QWidget*, std::function<void()>> windows[] = {
      {Form2, [&] { ShowLoginWindow(); }},
      {&exchange, [&] { exchange.Open(); }},
  };
  for (const auto& [shown, open] : windows) {
    QWidget* window = shown;  // a name the lambdas below can capture
    SCOPED_TRACE(window->windowTitle().toStdString());
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Xdotool({"windowminimize", "--sync", WindowId(window)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, kWindowManagerMs));
    open();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !window->isMinimized() && window->windowHandle()->isExposed(); },
        kWindowManagerMs));
  }
}

// The taskbar shows the application title, which it reads off the icon name; the title bar
// shows the caption.
TEST_F(WindowManagerTest, TheTaskbarEntryShowsTheApplicationTitle) {
  form_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
  EXPECT_EQ(Property(&form_, "_NET_WM_ICON_NAME", XCB_GET_PROPERTY_TYPE_ANY),
            ApplicationTitle().toUtf8());
  EXPECT_EQ(Property(&form_, "_NET_WM_NAME", XCB_GET_PROPERTY_TYPE_ANY), "Form1");
}

// The input dialog, the message dialog and the captcha's dialog, each framed by the window
// manager, have their frame's centre within a pixel of the screen's centre.
TEST_F(WindowManagerTest, TheDialogsAreCentredOnTheScreen) {
  form_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
  const QPointF centre = QRectF(QGuiApplication::primaryScreen()->geometry()).center();
  std::vector<QRect> frames;
  // The frame as the window manager tells it (left, right, top, bottom) around the client area.
  const auto measure = [&](QWidget* dialog) {
    QByteArray extents;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          extents = Property(dialog, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
          return extents.size() == 16;
        },
        kWindowManagerMs));
    const auto* sides = reinterpret_cast<const std::uint32_t*>(extents.constData());
    frames.push_back(dialog->geometry().marginsAdded(
        QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]), static_cast<int>(sides[1]),
                 static_cast<int>(sides[3]))));
    QTest::keyClick(dialog, Qt::Key_Escape);
  };
  ModalScript script;
  script.Then(measure).Then(measure).Then(measure).Run([] {
    InputBox(u"Добавление параметра"_s, u"Параметр"_s, "");
    ShowMessage("api_id=270415\r\nmethod=getProfiles");
    CaptchaBox({.bytes = {}, .problem = "no image"});
  });
  ASSERT_EQ(frames.size(), 3u);
  for (const QRect& frame : frames) {
    // A frame's centre lies between pixels when its size is even: the exact centre in floats.
    // Centred, it is off by half a pixel at most, where the room beside it is odd; a dialog
    // placed without its frame's sides is off by their half more.
    const QPointF frame_centre(frame.x() + frame.width() / 2.0, frame.y() + frame.height() / 2.0);
    EXPECT_LE(std::abs(frame_centre.x() - centre.x()), 0.5) << frame.x() << "," << frame.y();
    EXPECT_LE(std::abs(frame_centre.y() - centre.y()), 0.5) << frame.x() << "," << frame.y();
  }
}

}  // namespace
}  // namespace vkprobe::ui::test
