// The exchange window's first size on an X server, at the scale this test runs at: the window,
// frame included, within the screen's room for windows, and every control of it on screen.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QScreen>
#include <QTest>

#include "exchange/call_list.h"
#include "forms.h"

namespace vkprobe::ui::test {
namespace {

// With a call in it whose texts are long: an API error's message in the list, and the hop's
// timing line, which must not widen the window past the screen.
TEST(ExchangeFitTest, FirstSizeWithinTheScreen) {
  using namespace std::chrono_literals;
  Forms forms(OfflineSettings());
  http::Journal& journal = forms.Main().IdHTTP1.Journal();
  http::Hop hop = journal.Begin(journal.BeginCall(), "POST", "http://127.0.0.1:53933/api.php");
  hop.request = "POST /api.php HTTP/1.0\r\nContent-Length: 0\r\n\r\n";
  hop.head_size = hop.request.size();
  hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", "application/json"}}}};
  hop.body =
      R"({"error":{"error_code":5,"error_msg":"User authorization failed: no access_token passed."}})";
  hop.body_size = hop.body.size();
  hop.connected = 200us;
  hop.sent = 250us;
  hop.first_byte = 1200us;
  hop.last_byte = 1300us;
  hop.duration = 1400us;
  journal.End(std::move(hop));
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
  // The list's columns too, those that do not fit hidden.
  const auto& list = *window.findChild<exchange::CallList*>(QStringLiteral("call_list"));
  const QHeaderView& header = *list.header();
  for (int column = 0; column < exchange::kColumnCount; ++column) {
    if (list.isColumnHidden(column)) continue;
    EXPECT_LE(header.sectionViewportPosition(column) + header.sectionSize(column),
              list.viewport()->width())
        << column;
  }
  for (const int column : {exchange::kMethod, exchange::kUrl, exchange::kStatus, exchange::kMessage,
                           exchange::kTiming}) {
    EXPECT_FALSE(list.isColumnHidden(column)) << column;
  }
}

// Every column as wide as its title and its text, and the address the rest. The window starts
// wider for a larger desktop font, so that the whole address shows where the screen has room;
// where it has none, the window takes all of its width.
TEST(ExchangeFitTest, TheAddressGetsTheRoom) {
  const QFont original = QApplication::font();
  for (const int points : {9, 11}) {
    SCOPED_TRACE(points);
    QFont font = original;
    font.setPointSize(points);
    QApplication::setFont(font);
    Forms forms(OfflineSettings());
    http::Journal& journal = forms.Main().IdHTTP1.Journal();
    http::Hop hop = journal.Begin(journal.BeginCall(), "POST", "http://127.0.0.1:53933/api.php");
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {}}};
    hop.body = R"({"error":{"error_code":5,"error_msg":"User authorization failed."}})";
    hop.body_size = hop.body.size();
    journal.End(std::move(hop));
    exchange::ExchangeWindow& window = forms.Main().Exchange();
    window.Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto& list = *window.findChild<exchange::CallList*>(QStringLiteral("call_list"));
    const QHeaderView& header = *list.header();
    const QRect room = window.screen()->availableGeometry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return room.contains(window.frameGeometry()); }));
    int others = 0;
    for (int column = 0; column < exchange::kColumnCount; ++column) {
      if (column == exchange::kUrl || list.isColumnHidden(column)) continue;
      others += header.sectionSize(column);
      // The message has a room of its own; its tip holds it whole.
      if (column == exchange::kMessage) continue;
      EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column)) << column;
      EXPECT_GT(header.sectionSize(column), list.fontMetrics().horizontalAdvance(
                                                list.model()->index(0, column).data().toString()))
          << column;
    }
    const QString url = list.model()->index(0, exchange::kUrl).data().toString();
    if (list.viewport()->width() > others + list.fontMetrics().horizontalAdvance(url)) {
      EXPECT_EQ(header.sectionSize(exchange::kUrl), list.viewport()->width() - others);
    } else {
      EXPECT_GE(window.frameGeometry().width(), room.width() - 1)
          << list.viewport()->width() << " for " << others << " and the address";
    }
  }
  QApplication::setFont(original);
}

}  // namespace
}  // namespace vkprobe::ui::test
