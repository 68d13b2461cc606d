// The exchange window's first size on an X server, at the scale this test runs at: the window,
// frame included, within the screen's room for windows, and every control of it on screen.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QHeaderView>
#include <QScreen>
#include <QTest>

#include "exchange/call_list.h"
#include "forms.h"
#include "part.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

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
  // The list's last column too.
  const QHeaderView& header = *Part<exchange::CallList>(&window, u"call_list"_s)->header();
  EXPECT_LE(
      header.sectionViewportPosition(exchange::kBodySize) + header.sectionSize(exchange::kBodySize),
      Part<exchange::CallList>(&window, u"call_list"_s)->viewport()->width());
}

}  // namespace
}  // namespace vkprobe::ui::test
