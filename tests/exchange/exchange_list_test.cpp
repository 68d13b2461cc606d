// The exchange window's list and its window-level controls on real widgets: the selection
// stays where the user put it while "follow newest" moves only from the newest call, the
// filters, sorting and columns, rows leaving a full journal, the timing bars and the colours
// as painted on light and dark palettes, "Очистить", the HAR file masked or not; and the whole
// window driven by keyboard alone from the main window.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "error.h"
#include "exchange/call_delegate.h"
#include "exchange/call_list.h"
#include "exchange/call_model.h"
#include "exchange/detail_text.h"
#include "exchange/exchange_window.h"
#include "exchange/find_bar.h"
#include "exchange/har_save.h"
#include "forms.h"
#include "http/curl_command.h"
#include "http/har.h"
#include "http/http_client.h"
#include "modal_script.h"
#include "part.h"
#include "request/session_mask.h"
#include "scripted_peer.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using exchange::CallList;
using exchange::ExchangeWindow;
using vkprobe::test::OkAnswer;

const std::string kSession(64, 'e');

std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

CallList& ListOf(ExchangeWindow& window) { return *window.findChild<CallList*>(u"call_list"_s); }

QModelIndex Newest(const CallList& list) {
  return list.model()->index(list.model()->rowCount() - 1, 0);
}

// Chooses the filter's item for `kind`.
void Kind(ExchangeWindow& window, exchange::Filter::Kind kind) {
  auto& box = *window.findChild<QComboBox*>(u"filter_kind"_s);
  box.setCurrentIndex(box.findData(kind));
}

// The calls the list shows, in its order, by their addresses without "http://"; an opened
// call's, or one whose hops the filter cut, with its hops shown in brackets.
QStringList ShownRows(const CallList& list) {
  const QAbstractItemModel& rows = *list.model();
  const auto address = [](const QModelIndex& row) {
    return row.siblingAtColumn(exchange::kUrl).data().toString().remove(u"http://"_s);
  };
  QStringList shown;
  for (int i = 0; i < rows.rowCount(); ++i) {
    const QModelIndex call = rows.index(i, 0);
    QString text = address(call);
    if (list.isExpanded(call) || rows.rowCount(call) != 1) {
      QStringList hops;
      for (int j = 0; j < rows.rowCount(call); ++j) hops << address(rows.index(j, 0, call));
      text += u" ["_s + hops.join(u' ') + u']';
    }
    shown << text;
  }
  return shown;
}

std::vector<const http::Hop*> All(const http::Journal& journal) {
  std::vector<const http::Hop*> hops;
  for (const http::Hop& hop : journal.Hops()) hops.push_back(&hop);
  return hops;
}

class ExchangeListTest : public ::testing::Test {
 protected:
  ExchangeListTest() { std::filesystem::create_directories(directory_); }
  ~ExchangeListTest() override { std::filesystem::remove_all(directory_); }

  // A hop of `call` (a new call when 0) answered with `status`; a form post when `lines`.
  // Followed as a redirect, unless said otherwise, when a 3xx but 304, as the client does
  // when it goes on.
  void Hop(std::uint64_t call, int status, std::vector<std::string> lines = {},
           std::string body = "{}", std::optional<bool> followed = std::nullopt) {
    const std::uint64_t of = call ? call : journal_.BeginCall();
    http::Hop hop =
        journal_.Begin(of, lines.empty() ? "GET" : "POST", "http://h/" + std::to_string(of));
    hop.request = hop.method + " / HTTP/1.1\r\nCookie: remixsid=" + kSession + "\r\n\r\n";
    hop.head_size = hop.request.size();
    for (const std::string& line : lines) {
      hop.request += (hop.request.size() > hop.head_size ? "&" : "") + line;
    }
    hop.request_headers = {{"Cookie", "remixsid=" + kSession}};
    hop.form_lines = std::move(lines);
    hop.blocks = {{"HTTP/1.1 " + std::to_string(status) + " X", status, "X", {}}};
    hop.body = std::move(body);
    hop.body_size = hop.body.size();
    hop.followed_as_redirect = followed.value_or(status / 100 == 3 && status != 304);
    journal_.End(std::move(hop));
  }

  std::uint64_t LastCall() const { return journal_.NextCall() - 1; }

  std::filesystem::path directory_ = std::filesystem::temp_directory_path() /
                                     ("vkprobe-exchange-test-" + std::to_string(getpid()));
  http::Journal journal_;
};

TEST_F(ExchangeListTest, TheSelectionStaysWhereTheUserPutIt) {
  Hop(0, 200);
  ExchangeWindow window(journal_);
  window.Open();
  CallList& list = ListOf(window);
  const QAbstractItemModel& rows = *list.model();
  ASSERT_TRUE(Part<QCheckBox>(&window, u"follow_newest"_s)->isChecked());
  EXPECT_EQ(list.currentIndex(), rows.index(0, 0));

  // Following: each new call, and the hops of the newest, move the view along.
  Hop(0, 302);
  EXPECT_EQ(list.currentIndex(), rows.index(1, 0));
  Hop(LastCall(), 200);
  EXPECT_EQ(list.currentIndex(), rows.index(1, 0));
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            u"GET / HTTP/1.1\nCookie: remixsid="_s + QString::fromStdString(kSession) + u"\n\n"_s);
  EXPECT_EQ(Part<QPlainTextEdit>(&window, u"answer_head_text"_s)->toPlainText(),
            u"HTTP/1.1 200 X\n\n"_s);

  // The user picks an older call, or a hop of the newest: new calls leave it there.
  for (const QPersistentModelIndex chosen :
       {rows.index(0, 0), rows.index(0, 0, rows.index(1, 0))}) {
    list.setCurrentIndex(chosen);
    Hop(0, 200);
    EXPECT_EQ(list.currentIndex(), QModelIndex(chosen));
  }
  // Back on the newest, it follows again.
  list.setCurrentIndex(Newest(list));
  Hop(0, 404);
  EXPECT_EQ(list.currentIndex(), Newest(list));
  EXPECT_EQ(Newest(list).siblingAtColumn(exchange::kStatus).data(), u"404"_s);

  // Off, nothing moves; on again, to the newest.
  Part<QCheckBox>(&window, u"follow_newest"_s)->setChecked(false);
  Hop(0, 200);
  EXPECT_EQ(list.currentIndex(), rows.index(rows.rowCount() - 2, 0));
  // Chosen while not following, a call's row shows its newest hop as it comes.
  Hop(0, 302, {"method=a"});
  list.setCurrentIndex(Newest(list));
  EXPECT_EQ(list.CurrentHop()->serial, journal_.Hops().back().serial);
  Hop(LastCall(), 201, {}, R"({"response":1})");
  EXPECT_EQ(list.CurrentHop()->serial, journal_.Hops().back().serial);
  EXPECT_EQ(Part<QPlainTextEdit>(&window, u"answer_head_text"_s)->toPlainText(),
            u"HTTP/1.1 201 X\n\n"_s);
  Part<QCheckBox>(&window, u"follow_newest"_s)->setChecked(true);
  EXPECT_EQ(list.currentIndex(), Newest(list));

  // With calls hidden by the filter, it follows the newest call shown.
  Kind(window, exchange::Filter::kApiCalls);
  Hop(0, 200, {"method=a"});
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list.currentIndex(), Newest(list));
    const QPersistentModelIndex shown = list.currentIndex();
    Hop(0, 200);  // a page read, hidden
    EXPECT_EQ(list.currentIndex(), QModelIndex(shown));
    Hop(0, 200, {"method=a"});
  }
  Kind(window, exchange::Filter::kAll);

  // "Очистить" empties the journal, the list and the views; the next hop is listed alone.
  QTest::mouseClick(Part<QPushButton>(&window, u"clear_journal"_s), Qt::LeftButton);
  EXPECT_TRUE(journal_.Hops().empty());
  EXPECT_EQ(rows.rowCount(), 0);
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            u""_s);
  EXPECT_FALSE(Part<QPushButton>(&window, u"copy_curl"_s)->isEnabled());
  Hop(0, 200);
  ASSERT_EQ(rows.rowCount(), 1);
  EXPECT_EQ(list.currentIndex(), rows.index(0, 0));
}

TEST_F(ExchangeListTest, FilterHidesPageReadsOrRedirects) {
  Hop(0, 200, {}, "<html>");
  Hop(0, 302, {"method=a"});
  Hop(LastCall(), 200);
  Hop(0, 200, {"method=b"}, R"({"error":{"error_code":4,"error_msg":"Incorrect signature"}})");
  ExchangeWindow window(journal_);
  window.Open();
  CallList& list = ListOf(window);
  const QAbstractItemModel& rows = *list.model();
  ASSERT_EQ(rows.rowCount(), 3);
  EXPECT_EQ(rows.index(2, exchange::kMethod).data(), u"b"_s);
  // The service's error in the list itself: its code in the status, its message beside it.
  EXPECT_EQ(rows.index(2, exchange::kStatus).data(), u"200, ошибка API 4"_s);
  EXPECT_EQ(rows.index(2, exchange::kMessage).data(), u"Incorrect signature"_s);
  EXPECT_EQ(ShownRows(list), (QStringList{u"h/1"_s, u"h/2 [h/2 h/2]"_s, u"h/3"_s}));
  Kind(window, exchange::Filter::kApiCalls);
  EXPECT_EQ(ShownRows(list), (QStringList{u"h/2 [h/2 h/2]"_s, u"h/3"_s}));
  Kind(window, exchange::Filter::kNoRedirects);
  EXPECT_EQ(ShownRows(list), (QStringList{u"h/1"_s, u"h/2 [h/2]"_s, u"h/3"_s}));
  // Rows that come later follow the filter too. What counts is whether the client followed
  // the hop: a 201 with a Location it went on from is a redirect, a 304 ended the call.
  Hop(0, 301, {"method=c"});
  Hop(0, 201, {"method=d"}, "", true);
  Hop(LastCall(), 200);
  Hop(0, 304, {"method=e"}, "");
  EXPECT_EQ(ShownRows(list), (QStringList{u"h/1"_s, u"h/2 [h/2]"_s, u"h/3"_s, u"h/4 []"_s,
                                          u"h/5 [h/5]"_s, u"h/6"_s}));
  Kind(window, exchange::Filter::kAll);
  EXPECT_EQ(ShownRows(list).size(), 6);

  // Each status in the colour of its kind.
  const auto outcome = [&](const QModelIndex& row) {
    return static_cast<exchange::Outcome>(row.data(exchange::kOutcomeRole).toInt());
  };
  EXPECT_EQ(outcome(rows.index(0, 0)), exchange::Outcome::kSuccess);
  EXPECT_EQ(outcome(rows.index(0, 0, rows.index(1, 0))), exchange::Outcome::kRedirect);
  EXPECT_EQ(outcome(rows.index(2, 0)), exchange::Outcome::kError);
  EXPECT_EQ(outcome(rows.index(0, 0, rows.index(4, 0))), exchange::Outcome::kRedirect);
  EXPECT_EQ(outcome(rows.index(5, 0)), exchange::Outcome::kError);
}

// On the wire: a form post redirected to another host, which the client refuses, is a failed
// call, in red and saying so, with the refusal in the list.
TEST(ExchangeListOnTheWire, ARefusedRedirectIsAFailure) {
  vkprobe::test::ScriptedPeer peer;
  peer.Script(
      "HTTP/1.1 307 Temporary Redirect\r\nLocation: http://elsewhere.invalid/api.php\r\n"
      "Content-Length: 0\r\n\r\n");
  http::HttpClient client;
  std::vector<std::string> lines = {"method=wall.get"};
  EXPECT_THROW(client.PostForm(peer.Url("/api.php"), lines), Error);
  ExchangeWindow window(client.Journal());
  window.Open();
  const QAbstractItemModel& rows = *ListOf(window).model();
  ASSERT_EQ(rows.rowCount(), 1);
  const QModelIndex call = rows.index(0, 0);
  for (const QModelIndex& row : {call, rows.index(0, 0, call)}) {
    EXPECT_EQ(row.siblingAtColumn(exchange::kStatus).data(), u"307, ошибка"_s);
    EXPECT_EQ(row.siblingAtColumn(exchange::kMessage).data(),
              u"Redirect to another host refused: http://elsewhere.invalid/api.php"_s);
    EXPECT_EQ(static_cast<exchange::Outcome>(row.data(exchange::kOutcomeRole).toInt()),
              exchange::Outcome::kError);
  }
}

// The free text is looked for in the method, the address, the status, the message and both
// bodies; a call that matches shows with all its hops.
TEST_F(ExchangeListTest, FreeTextFindsCallsByTheirTextsAndBodies) {
  Hop(0, 200, {}, "<html>Здравствуй</html>");
  Hop(0, 302, {"method=wall.get", "owner_id=77"});
  Hop(LastCall(), 200, {}, R"({"response":{"count":0}})");
  Hop(0, 200, {"method=b"}, R"({"error":{"error_code":4,"error_msg":"Incorrect signature"}})");
  Hop(0, 404, {}, "nope");
  ExchangeWindow window(journal_);
  window.Open();
  CallList& list = ListOf(window);
  auto& text = *window.findChild<QLineEdit*>(u"filter_text"_s);
  EXPECT_FALSE(text.placeholderText().isEmpty());
  EXPECT_FALSE(text.accessibleName().isEmpty());
  const struct {
    QString text;
    QStringList rows;
  } cases[] = {
      {u""_s, {u"h/1"_s, u"h/2 [h/2 h/2]"_s, u"h/3"_s, u"h/4"_s}},
      {u"WALL.GET"_s, {u"h/2 [h/2 h/2]"_s}},     // the method, either case
      {u"owner_id=77"_s, {u"h/2 [h/2 h/2]"_s}},  // the form sent
      {u"\"count\""_s, {u"h/2 [h/2 h/2]"_s}},    // the last hop's answer
      {u"h/4"_s, {u"h/4"_s}},                    // the address
      {u"404"_s, {u"h/4"_s}},                    // the status
      {u"ошибка API"_s, {u"h/3"_s}},             // the status's words
      {u"incorrect SIGNATURE"_s, {u"h/3"_s}},    // the message
      {u"Здравствуй"_s, {u"h/1"_s}},             // a body's UTF-8
      {u"здравствуй"_s, {}},                     // Cyrillic as it is
      {u"nowhere"_s, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    text.setText(c.text);
    EXPECT_EQ(ShownRows(list), c.rows);
  }
  // Together with the choice: both have to let a call through.
  text.setText(u"h/"_s);
  Kind(window, exchange::Filter::kApiCalls);
  EXPECT_EQ(ShownRows(list), (QStringList{u"h/2 [h/2 h/2]"_s, u"h/3"_s}));
}

// The rule in its own words: ASCII letters match in either case, every other byte as it is.
bool ReferenceFinds(std::string text, std::string part) {
  for (std::string* s : {&text, &part}) {
    for (char& c : *s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
  }
  return text.find(part) != std::string::npos;
}

TEST(CallModel, FreeTextAgreesWithItsRuleOnRandomBodies) {
  // Pieces in no method, address or status of the hops below; each one can be typed.
  const std::vector<std::string> pieces = {"q", "Q", "z", "Z", "ж", "Ж", "\x01"};
  std::mt19937 random(29);
  const auto random_text = [&](int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    return text;
  };
  http::Journal journal;
  std::vector<std::string> bodies;
  for (int i = 0; i < 50; ++i) {
    http::Hop hop = journal.Begin(journal.BeginCall(), "GET", "http://h/");
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {}}};
    // A byte that is no UTF-8 in the body too, where no typed text can match it.
    hop.body = random_text(1 + static_cast<int>(random() % 12)) + "\xFF";
    bodies.push_back(hop.body);
    journal.End(std::move(hop));
  }
  exchange::CallModel model(journal, [](std::uint64_t) { return nullptr; });
  for (const http::Hop& hop : journal.Hops()) model.AddHop(hop);
  int found = 0;
  for (int round = 0; round < 200; ++round) {
    const std::string part = random_text(1 + static_cast<int>(random() % 3));
    const exchange::Filter filter{.kind = exchange::Filter::kAll, .text = QString::fromUtf8(part)};
    for (int row = 0; row < model.rowCount(); ++row) {
      const bool expected = ReferenceFinds(bodies[row], part);
      found += expected;
      ASSERT_EQ(model.Shows(model.index(row, 0), filter), expected)
          << "body " << bodies[row] << " part " << part;
    }
  }
  EXPECT_GT(found, 100);
}

// The current row is always one that shows: hidden by the filter, nothing is chosen and the
// details are empty; shown again, it is not chosen behind the user's back.
TEST_F(ExchangeListTest, AFilterThatHidesTheChosenRowEmptiesTheDetails) {
  Hop(0, 200, {}, "<html>");
  Hop(0, 200, {"method=a"});
  ExchangeWindow window(journal_);
  window.Open();
  CallList& list = ListOf(window);
  Part<QCheckBox>(&window, u"follow_newest"_s)->setChecked(false);
  list.setCurrentIndex(list.model()->index(0, 0));
  EXPECT_EQ(list.CurrentHop()->serial, journal_.Hops().front().serial);
  EXPECT_TRUE(Part<QPushButton>(&window, u"copy_url"_s)->isEnabled());
  Kind(window, exchange::Filter::kApiCalls);
  EXPECT_FALSE(list.currentIndex().isValid());
  EXPECT_EQ(list.CurrentHop(), nullptr);
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            u""_s);
  EXPECT_FALSE(Part<QPushButton>(&window, u"copy_url"_s)->isEnabled());
  EXPECT_FALSE(window.findChild<QLabel*>(u"call_lost"_s)->isVisible());
  Kind(window, exchange::Filter::kAll);
  EXPECT_EQ(list.CurrentHop(), nullptr);
  // A row the filter keeps stays chosen through the change.
  list.setCurrentIndex(list.model()->index(1, 0));
  Kind(window, exchange::Filter::kApiCalls);
  EXPECT_EQ(list.CurrentHop()->serial, journal_.Hops().back().serial);
}

// At the journal's limit: the chosen row that leaves is no longer chosen, and the window says
// so until the user chooses again; a call that lost its first hops is marked.
TEST_F(ExchangeListTest, RowsThatLeaveAFullJournal) {
  Hop(0, 302);
  Hop(LastCall(), 302);
  Hop(LastCall(), 200);
  while (journal_.Hops().size() < http::Journal::kMaxHops) Hop(0, 200);
  ExchangeWindow window(journal_);
  window.Open();
  CallList& list = ListOf(window);
  const QAbstractItemModel& rows = *list.model();
  auto& lost = *window.findChild<QLabel*>(u"call_lost"_s);
  Part<QCheckBox>(&window, u"follow_newest"_s)->setChecked(false);
  list.setCurrentIndex(rows.index(0, 0, rows.index(0, 0)));  // the chain's first hop
  ASSERT_EQ(list.CurrentHop()->serial, journal_.Hops().front().serial);
  EXPECT_FALSE(lost.isVisible());

  Hop(0, 200);  // one past the limit: the first hop goes
  ASSERT_EQ(rows.rowCount(rows.index(0, 0)), 2);
  EXPECT_FALSE(list.currentIndex().isValid());
  EXPECT_EQ(list.CurrentHop(), nullptr);
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            u""_s);
  EXPECT_TRUE(lost.isVisible());
  EXPECT_TRUE(lost.text().contains(u"200"_s)) << lost.text().toStdString();
  const QModelIndex cut = rows.index(0, exchange::kTime);
  EXPECT_TRUE(cut.data().toString().startsWith(u"… "_s));
  EXPECT_FALSE(cut.data(Qt::ToolTipRole).toString().isEmpty());
  EXPECT_FALSE(rows.index(1, exchange::kTime).data().toString().startsWith(u"… "_s));
  // Not following, it stays empty as more leave.
  Hop(0, 200);
  EXPECT_EQ(list.CurrentHop(), nullptr);
  EXPECT_TRUE(lost.isVisible());
  // The user chooses again.
  list.setCurrentIndex(rows.index(1, 0));
  EXPECT_FALSE(lost.isVisible());
  EXPECT_NE(list.CurrentHop(), nullptr);
  // A call whose every hop left is gone; the new first call is whole.
  Hop(0, 200);
  EXPECT_FALSE(rows.index(0, exchange::kTime).data().toString().startsWith(u"… "_s));
  EXPECT_EQ(rows.rowCount(), static_cast<int>(http::Journal::kMaxHops));
}

// A call's row is its last hop in every column but the method, and the details, "Копировать
// URL" and the timing line act on that same hop.
TEST_F(ExchangeListTest, ACallRowIsItsLastHop) {
  Hop(0, 302, {"method=a"});
  http::Hop last = journal_.Begin(LastCall(), "GET", "http://h/last");
  last.blocks = {{"HTTP/1.1 200 X", 200, "X", {}}};
  last.connected = std::chrono::microseconds(1000);
  last.sent = std::chrono::microseconds(1500);
  last.first_byte = std::chrono::microseconds(4000);
  last.last_byte = std::chrono::microseconds(5000);
  last.duration = std::chrono::microseconds(5200);
  journal_.End(std::move(last));
  ExchangeWindow window(journal_);
  window.Open();
  const CallList& list = ListOf(window);
  const QModelIndex call = list.model()->index(0, 0);
  ASSERT_EQ(list.currentIndex(), call);
  const http::Hop& hop = journal_.Hops().back();
  EXPECT_EQ(list.CurrentHop(), &hop);
  EXPECT_EQ(call.siblingAtColumn(exchange::kMethod).data(), u"a"_s);
  EXPECT_EQ(call.siblingAtColumn(exchange::kUrl).data(), u"http://h/last"_s);
  EXPECT_EQ(call.siblingAtColumn(exchange::kStatus).data(), u"200"_s);
  EXPECT_EQ(call.siblingAtColumn(exchange::kDuration).data(), u"5,2"_s);
  // The bar's figures, for the eye and for a screen reader.
  for (const int role : {int{Qt::ToolTipRole}, int{Qt::AccessibleTextRole}}) {
    EXPECT_EQ(call.siblingAtColumn(exchange::kTiming).data(role), exchange::TimingText(hop));
  }
  EXPECT_EQ(Part<QLabel>(&window, u"timing"_s)->text(), exchange::TimingText(hop));
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(Button(&window, u"Копировать &URL"_s), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"http://h/last"_s);
}

// A header click sorts by its column, a second reverses; a call's hops stay in the order they
// went out, and calls that come later take their place in the order.
TEST_F(ExchangeListTest, AHeaderClickSortsTheCalls) {
  Hop(0, 404);
  Hop(0, 302);
  Hop(LastCall(), 200);
  Hop(0, 500);
  ExchangeWindow window(journal_);
  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  CallList& list = ListOf(window);
  const auto click = [&](int column) {
    list.setColumnHidden(column, false);  // as the header's menu does, on a narrow screen
    QHeaderView& header = *list.header();
    QTest::mouseClick(
        header.viewport(), Qt::LeftButton, {},
        QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
               header.height() / 2));
  };
  EXPECT_EQ(ShownRows(list), (QStringList{u"h/1"_s, u"h/2 [h/2 h/2]"_s, u"h/3"_s}));
  const auto hop_statuses = [&](int row) {
    const QModelIndex call = list.model()->index(row, 0);
    QStringList statuses;
    for (int i = 0; i < list.model()->rowCount(call); ++i) {
      statuses << list.model()->index(i, exchange::kStatus, call).data().toString();
    }
    return statuses;
  };
  click(exchange::kStatus);
  EXPECT_EQ(list.header()->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_EQ(ShownRows(list), (QStringList{u"h/2 [h/2 h/2]"_s, u"h/1"_s, u"h/3"_s}));
  EXPECT_EQ(hop_statuses(0), (QStringList{u"302"_s, u"200"_s}));
  Hop(0, 403);
  EXPECT_EQ(ShownRows(list), (QStringList{u"h/2 [h/2 h/2]"_s, u"h/4"_s, u"h/1"_s, u"h/3"_s}));
  click(exchange::kStatus);
  EXPECT_EQ(list.header()->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(ShownRows(list), (QStringList{u"h/3"_s, u"h/1"_s, u"h/4"_s, u"h/2 [h/2 h/2]"_s}));
  EXPECT_EQ(hop_statuses(3), (QStringList{u"302"_s, u"200"_s}));
  // By time is by the order the hops went out.
  click(exchange::kTime);
  EXPECT_EQ(ShownRows(list), (QStringList{u"h/1"_s, u"h/2 [h/2 h/2]"_s, u"h/3"_s, u"h/4"_s}));
}

// Each column but the address has its item in the header's menu, checked while it shows; the
// item hides or shows it.
TEST_F(ExchangeListTest, TheHeaderMenuShowsAndHidesColumns) {
  Hop(0, 200);
  ExchangeWindow window(journal_);
  window.Open();
  CallList& list = ListOf(window);
  QStringList expected = exchange::ColumnTitles();
  expected.removeAt(exchange::kUrl);  // the address is what a row is
  for (const int column : {exchange::kBodySize, exchange::kTime, exchange::kBodySize,
                           exchange::kMethod, exchange::kTime, exchange::kMethod}) {
    SCOPED_TRACE(column);
    QMenu* menu = OpenContextMenu(list.header());
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* action : menu->actions()) {
      titles << action->text();
      const int shown = exchange::ColumnTitles().indexOf(action->text());
      EXPECT_EQ(action->isChecked(), !list.isColumnHidden(shown)) << shown;
    }
    EXPECT_EQ(titles, expected);
    const bool hidden = list.isColumnHidden(column);
    menu->actions()[expected.indexOf(exchange::ColumnTitles()[column])]->trigger();
    menu->close();
    EXPECT_EQ(list.isColumnHidden(column), !hidden);
    // The branches of the tree stay in the first column shown.
    EXPECT_EQ(list.treePosition(),
              list.isColumnHidden(exchange::kTime)
                  ? (list.isColumnHidden(exchange::kMethod) ? exchange::kUrl : exchange::kMethod)
                  : exchange::kTime);
  }
}

// Opened on a long journal, the newest call chosen is in view; following, so is each new one.
// The calls end while the window is hidden, as they do before a user first opens it.
TEST_F(ExchangeListTest, TheNewestCallIsInView) {
  ExchangeWindow window(journal_);
  for (int i = 0; i < 100; ++i) Hop(0, 200);
  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  CallList& list = ListOf(window);
  // Its row from top to bottom, whichever columns show.
  const auto in_view = [&] {
    const QRect row = list.visualRect(list.currentIndex().siblingAtColumn(exchange::kUrl));
    return row.height() > 0 && row.top() >= 0 && row.bottom() < list.viewport()->height();
  };
  EXPECT_TRUE(QTest::qWaitFor(in_view));
  for (int i = 0; i < 30; ++i) Hop(0, 200);
  EXPECT_EQ(list.currentIndex(), Newest(list));
  EXPECT_TRUE(in_view());
}

// WCAG's contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& colour) {
    const auto channel = [](double c) {
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
  };
  const double x = luminance(a) + 0.05;
  const double y = luminance(b) + 0.05;
  return std::max(x, y) / std::min(x, y);
}

// The palettes a user may have: light and dark bases with their text.
std::vector<QPalette> Palettes() {
  std::vector<QPalette> palettes;
  for (const auto& [base, text] :
       std::vector<std::pair<QColor, QColor>>{{Qt::white, Qt::black},
                                              {QColor(0xf0, 0xf0, 0xf0), QColor(0x20, 0x20, 0x20)},
                                              {QColor(0x1e, 0x1e, 0x1e), QColor(0xe0, 0xe0, 0xe0)},
                                              {Qt::black, Qt::white},
                                              {QColor(0x3c, 0x3c, 0x3c), Qt::white}}) {
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palettes.push_back(palette);
  }
  return palettes;
}

TEST(ListColours, ReadableOnLightAndDarkBasesAndOnTheSelection) {
  constexpr double kReadable = 4.5;  // WCAG AA for text
  constexpr double kGraphic = 3;     // WCAG AA for the parts of a graphic
  for (const QPalette& given : Palettes()) {
    const QPalette palette = exchange::Selection(given);
    const QColor base = palette.color(QPalette::Base);
    SCOPED_TRACE(base.name().toStdString());
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      const QColor selected = palette.color(group, QPalette::Highlight);
      EXPECT_GE(Contrast(palette.color(group, QPalette::HighlightedText), selected), kReadable);
      std::vector<QColor> colours;
      for (const auto outcome :
           {exchange::Outcome::kSuccess, exchange::Outcome::kRedirect, exchange::Outcome::kError}) {
        const QColor colour = StatusColour(outcome, palette);
        EXPECT_GE(Contrast(colour, base), kReadable) << colour.name().toStdString();
        EXPECT_GE(Contrast(colour, selected), kReadable) << colour.name().toStdString();
        colours.push_back(colour);
      }
      for (const auto phase :
           {exchange::Phase::kConnect, exchange::Phase::kWait, exchange::Phase::kDownload}) {
        const QColor colour = PhaseColour(phase, palette);
        EXPECT_GE(Contrast(colour, base), kGraphic) << colour.name().toStdString();
        EXPECT_GE(Contrast(colour, selected), kGraphic) << colour.name().toStdString();
        colours.push_back(colour);
      }
      std::sort(colours.begin(), colours.end(),
                [](const QColor& a, const QColor& b) { return a.rgb() < b.rgb(); });
      EXPECT_EQ(std::adjacent_find(colours.begin(), colours.end()), colours.end());
    }
  }
}

// What the list paints, read off its pixels: each hop's bar in the timing column with its
// phases to one scale, and the status of a chosen row in its own colour on the selection.
TEST_F(ExchangeListTest, PaintsTimingBarsToScaleAndStatusesOnTheSelection) {
  using us = std::chrono::microseconds;
  const auto timed = [&](int status, us connected, us first_byte, us last_byte) {
    http::Hop hop = journal_.Begin(journal_.BeginCall(), "GET", "http://h/");
    hop.blocks = {{"HTTP/1.1 " + std::to_string(status) + " X", status, "X", {}}};
    hop.connected = connected;
    hop.sent = connected;
    hop.first_byte = first_byte;
    hop.last_byte = last_byte;
    hop.duration = last_byte;
    journal_.End(std::move(hop));
  };
  timed(200, us(15'000), us(55'000), us(80'000));  // the longest: the scale
  timed(404, us(10'000), us(30'000), us(40'000));  // half as long
  for (const QPalette& given : Palettes()) {
    SCOPED_TRACE(given.color(QPalette::Base).name().toStdString());
    ExchangeWindow window(journal_);
    window.setPalette(given);
    window.Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    CallList& list = ListOf(window);
    ASSERT_EQ(list.currentIndex(), list.model()->index(1, 0));
    const QImage image = list.viewport()->grab().toImage();
    // In the device's pixels, at whatever scale.
    const auto pixel = [&](int x, int y) {
      const qreal ratio = image.devicePixelRatio();
      return image.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    };
    const QPalette& palette = list.palette();
    // The colour at each tenth of the bar's room, in the middle of the row.
    const auto bar = [&](int row) {
      const QRect cell = list.visualRect(list.model()->index(row, exchange::kTiming));
      const int margin = list.fontMetrics().averageCharWidth() / 2;
      const int left = cell.left() + margin;
      const int width = cell.width() - 2 * margin;
      QString phases;
      for (int tenth = 0; tenth < 10; ++tenth) {
        const QColor colour = pixel(left + width * tenth / 10 + width / 20, cell.center().y());
        phases += colour == PhaseColour(exchange::Phase::kConnect, palette)    ? u'c'
                  : colour == PhaseColour(exchange::Phase::kWait, palette)     ? u'w'
                  : colour == PhaseColour(exchange::Phase::kDownload, palette) ? u'd'
                                                                               : u'.';
      }
      return phases;
    };
    EXPECT_EQ(bar(0), u"ccwwwwwddd"_s);
    EXPECT_EQ(bar(1), u"cwwwd....."_s);
    // The chosen row's status keeps its colour on the selection's.
    const QRect status = list.visualRect(list.model()->index(1, exchange::kStatus));
    const QColor red = StatusColour(exchange::Outcome::kError, palette);
    const auto near = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                 std::abs(a.blue() - b.blue()) <
             48;
    };
    int red_pixels = 0;
    for (int x = status.left(); x <= status.right(); ++x) {
      for (int y = status.top(); y <= status.bottom(); ++y) {
        red_pixels += near(pixel(x, y), red);
      }
    }
    // The glyphs of "404", antialiased at their edges.
    EXPECT_GT(red_pixels, 10);
    EXPECT_EQ(pixel(status.left() + 1, status.top() + 1),
              palette.color(QPalette::Active, QPalette::Highlight));
  }
}

TEST_F(ExchangeListTest, SavesTheJournalAsHarMaskedUnlessTheSessionIsKept) {
  Hop(0, 302, {"sid=" + kSession, "method=a"});
  Hop(LastCall(), 200);
  Hop(0, 200, {}, "<html>");
  ExchangeWindow window(journal_);
  window.Open();
  EXPECT_FALSE(Part<QCheckBox>(&window, u"har_with_session"_s)->isChecked());
  for (const bool with_session : {false, true}) {
    SCOPED_TRACE(with_session);
    const std::filesystem::path path = directory_ / (with_session ? "open.har" : "masked.har");
    Part<QCheckBox>(&window, u"har_with_session"_s)->setChecked(with_session);
    QString caption;
    ModalScript script;
    script.Then(ChooseFile(QString::fromStdString(path.string()), &caption));
    script.Run(
        [&] { QTest::mouseClick(Part<QPushButton>(&window, u"save_har"_s), Qt::LeftButton); });
    EXPECT_EQ(script.Unused(), 0u);
    EXPECT_EQ(caption, u"Сохранить как HAR"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Part<QPushButton>(&window, u"save_har"_s)->isEnabled(); }));
    const std::string har = Read(path);
    EXPECT_EQ(har,
              http::HarText(All(journal_),
                            with_session ? std::nullopt : std::optional(request::kSessionMask)));
    EXPECT_EQ(har.find(kSession) != std::string::npos, with_session);
  }
  struct stat info {};
  ASSERT_EQ(stat((directory_ / "open.har").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A full journal is written while the window handles events: it shows how far the save has
// come and lets neither a second save nor a clear start. (Its bodies are of 64 KiB: the time
// the largest take is bench/'s.)
TEST_F(ExchangeListTest, AFullJournalIsSavedWhileTheWindowAnswers) {
  for (std::size_t i = 0; i < http::Journal::kMaxHops; ++i) {
    Hop(0, 200, {}, std::string(std::size_t{1} << 16, static_cast<char>('a' + i % 26)));
  }
  ExchangeWindow window(journal_);
  window.Open();
  const std::filesystem::path path = directory_ / "full.har";
  QString caption;
  ModalScript script;
  script.Then(ChooseFile(QString::fromStdString(path.string()), &caption));
  script.Run([&] { QTest::mouseClick(Part<QPushButton>(&window, u"save_har"_s), Qt::LeftButton); });
  EXPECT_FALSE(Part<QPushButton>(&window, u"save_har"_s)->isEnabled());
  EXPECT_FALSE(Part<QPushButton>(&window, u"clear_journal"_s)->isEnabled());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Part<QLabel>(&window, u"har_progress"_s)->isVisible(); }));
  EXPECT_TRUE(Part<QLabel>(&window, u"har_progress"_s)->text().startsWith(u"Сохранение HAR: "_s));
  EXPECT_TRUE(Part<QLabel>(&window, u"har_progress"_s)->text().endsWith(u" из 200"_s));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Part<QPushButton>(&window, u"save_har"_s)->isEnabled(); }, 60000));
  EXPECT_FALSE(Part<QLabel>(&window, u"har_progress"_s)->isVisible());
  EXPECT_TRUE(Part<QPushButton>(&window, u"clear_journal"_s)->isEnabled());
  EXPECT_EQ(Read(path), http::HarText(All(journal_), request::kSessionMask));
}

// Calls that push hops not yet written out of a full journal end the save with an error; the
// hops written before are in the file, and nothing after them.
TEST_F(ExchangeListTest, ASaveEndsWhenHopsItHasNotWrittenLeaveTheJournal) {
  for (std::size_t i = 0; i < http::Journal::kMaxHops; ++i) Hop(0, 200);
  const std::filesystem::path path = directory_ / "dropped.har";
  std::optional<std::string> error;
  std::size_t written = 0;
  exchange::HarSave save(
      path.string(), journal_, std::nullopt, [&](std::size_t w, std::size_t) { written = w; },
      [&](const std::string& message) { error = message; });
  // Before the save has heard of a hop written, so with most still to copy.
  for (int i = 0; i < 10; ++i) Hop(0, 200);
  ASSERT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }));
  EXPECT_EQ(*error, "cannot write the HAR file " + path.string() +
                        ": calls made while it was written pushed hops out of the journal");
  EXPECT_LT(written, 10U);
  // The save ended before the log was whole, so no file took the target's place.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// From the main window to a closed exchange window without the mouse: open, filter, switch
// tabs, find, copy as curl, save the HAR, close.
TEST_F(ExchangeListTest, DrivenByKeyboardAlone) {
  vkprobe::test::ScriptedPeer peer;
  Forms forms({"270415", "Mq4Tn8Vb2Z", peer.Url(""), peer.Url("/api.php")});
  TForm1& form = forms.Main();
  peer.Script(OkAnswer("<script>var vk = {id: 42, lang: 0};</script>",
                       "Set-Cookie: remixsid=" + kSession + "; path=/\r\n"));
  form.ReadUserId();
  form.ListBox1->Add("method=getProfiles");
  peer.Script(OkAnswer(R"({"response":[]})"));
  ModalScript send;
  send.Then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
  send.Run([&] { QTest::mouseClick(form.Button2, Qt::LeftButton); });
  ASSERT_EQ(peer.Requests().size(), 2u);

  const auto key = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
  };
  // A mnemonic's key; QTest names only Latin keys, so the key carries its letter itself.
  const auto alt = [](QChar letter) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::sendKeyEvent(QTest::Click, focus, static_cast<Qt::Key>(letter.toUpper().unicode()),
                        QString(letter), Qt::AltModifier);
  };

  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.Memo1->setFocus();
  key(Qt::Key_L, Qt::ControlModifier);
  ExchangeWindow& window = form.Exchange();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  CallList& list = ListOf(window);
  ASSERT_EQ(list.model()->rowCount(), 2);
  EXPECT_EQ(list.currentIndex(), list.model()->index(1, 0));

  // The filter by its label's mnemonic: API calls only hides the page read.
  alt(u'ф');
  EXPECT_EQ(QApplication::focusWidget(), window.findChild<QComboBox*>(u"filter_kind"_s));
  key(Qt::Key_Down);
  ASSERT_EQ(list.model()->rowCount(), 1);
  EXPECT_EQ(list.model()->index(0, exchange::kUrl).data(),
            QString::fromStdString(peer.Url("/api.php")));

  // To the list, and the tabs switch from there, forward and back round the end.
  alt(u'в');
  EXPECT_EQ(QApplication::focusWidget(), &list);
  const int tab = Part<QTabWidget>(&window, u"tabs"_s)->currentIndex();
  key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Part<QTabWidget>(&window, u"tabs"_s)->currentIndex(),
            (tab + 1) % Part<QTabWidget>(&window, u"tabs"_s)->count());
  key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Part<QTabWidget>(&window, u"tabs"_s)->currentIndex(),
            (tab - 1 + Part<QTabWidget>(&window, u"tabs"_s)->count()) %
                Part<QTabWidget>(&window, u"tabs"_s)->count());
  EXPECT_EQ(QApplication::focusWidget(), &list);

  // Find in the request tab, by its mnemonic: Ctrl+F, the text, F3 round, Esc closes the bar
  // and gives the focus back to the view searched.
  alt(u'з');
  EXPECT_EQ(Part<QTabWidget>(&window, u"tabs"_s)->currentWidget(),
            Part<QWidget>(&window, u"request_page"_s));
  key(Qt::Key_F, Qt::ControlModifier);
  exchange::FindBar& find = *Part<exchange::FindBar>(&window, u"find_bar"_s);
  ASSERT_TRUE(find.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), Part<QLineEdit>(&find, u"find_text"_s));
  QTest::keyClicks(Part<QLineEdit>(&find, u"find_text"_s), u"api.PHP"_s);
  EXPECT_EQ(Part<QLabel>(&find, u"find_count"_s)->text(), u"1 из 1"_s);
  key(Qt::Key_F3);
  EXPECT_EQ(Part<QLabel>(&find, u"find_count"_s)->text(), u"1 из 1"_s);
  key(Qt::Key_Escape);
  EXPECT_FALSE(find.isVisible());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), Part<exchange::ByteView>(&window, u"request_text"_s));

  // Copy as curl: the API call's command.
  QGuiApplication::clipboard()->clear();
  key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            http::CurlCommand(*list.CurrentHop()));
  EXPECT_EQ(list.CurrentHop()->url, peer.Url("/api.php"));

  // Saved as HAR through the dialog, the session masked.
  const std::filesystem::path path = directory_ / "keys.har";
  QString caption;
  ModalScript save;
  save.Then(ChooseFile(QString::fromStdString(path.string()), &caption));
  save.Run([&] {
    alt(u'h');
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }, 30000));
  });
  EXPECT_EQ(save.Unused(), 0u);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Part<QPushButton>(&window, u"save_har"_s)->isEnabled(); }));
  EXPECT_EQ(Read(path), http::HarText(All(form.IdHTTP1.Journal()), request::kSessionMask));

  // Esc closes it; opened again, Ctrl+W does. The offscreen platform leaves activating the
  // window the dialog closed over to the program, as no window manager is there to.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  key(Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.Memo1->setFocus();
  key(Qt::Key_L, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace vkprobe::ui::test
