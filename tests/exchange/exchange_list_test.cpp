// The exchange window's list and its window-level controls on real widgets: the selection
// stays where the user put it while "follow newest" moves only from the newest call, the
// filter, "Очистить", status colours readable on light and dark palettes, the HAR file masked
// or not; and the whole window driven by keyboard alone from the main window.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "exchange/call_list.h"
#include "exchange/exchange_window.h"
#include "exchange/find_bar.h"
#include "exchange/har_save.h"
#include "forms.h"
#include "http/curl_command.h"
#include "http/har.h"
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
    http::Hop hop =
        journal_.Begin(call ? call : journal_.BeginCall(), lines.empty() ? "GET" : "POST",
                       "http://h/" + std::to_string(journal_.NextCall()));
    hop.request = hop.method + " / HTTP/1.1\r\nCookie: remixsid=" + kSession + "\r\n\r\n";
    hop.head_size = hop.request.size();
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
  CallList& list = *Part<exchange::CallList>(&window, u"call_list"_s);
  ASSERT_TRUE(Part<QCheckBox>(&window, u"follow_newest"_s)->isChecked());
  EXPECT_EQ(list.currentItem(), list.topLevelItem(0));

  // Following: each new call, and the hops of the newest, move the view along.
  Hop(0, 302);
  EXPECT_EQ(list.currentItem(), list.topLevelItem(1));
  Hop(LastCall(), 200);
  EXPECT_EQ(list.currentItem(), list.topLevelItem(1));
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            u"GET / HTTP/1.1\nCookie: remixsid="_s + QString::fromStdString(kSession) + u"\n\n"_s);
  EXPECT_EQ(Part<QPlainTextEdit>(&window, u"answer_head_text"_s)->toPlainText(),
            u"HTTP/1.1 200 X\n\n"_s);

  // The user picks an older call, or a hop of the newest: new calls leave it there.
  for (QTreeWidgetItem* chosen : {list.topLevelItem(0), list.topLevelItem(1)->child(0)}) {
    list.setCurrentItem(chosen);
    Hop(0, 200);
    EXPECT_EQ(list.currentItem(), chosen);
  }
  // Back on the newest, it follows again.
  list.setCurrentItem(list.NewestCall());
  Hop(0, 404);
  EXPECT_EQ(list.currentItem(), list.NewestCall());
  EXPECT_EQ(list.NewestCall()->text(exchange::kStatus), u"404"_s);

  // Off, nothing moves; on again, to the newest.
  Part<QCheckBox>(&window, u"follow_newest"_s)->setChecked(false);
  Hop(0, 200);
  EXPECT_EQ(list.currentItem(), list.topLevelItem(list.topLevelItemCount() - 2));
  Part<QCheckBox>(&window, u"follow_newest"_s)->setChecked(true);
  EXPECT_EQ(list.currentItem(), list.NewestCall());

  // With calls hidden by the filter, it follows the newest call shown.
  Part<QComboBox>(&window, u"filter"_s)->setCurrentIndex(CallList::kApiCalls);
  Hop(0, 200, {"method=a"});
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list.currentItem(), list.NewestCall());
    QTreeWidgetItem* const shown = list.currentItem();
    Hop(0, 200);  // a page read, hidden
    EXPECT_EQ(list.currentItem(), shown);
    Hop(0, 200, {"method=a"});
  }
  Part<QComboBox>(&window, u"filter"_s)->setCurrentIndex(CallList::kAll);

  // "Очистить" empties the journal, the list and the views; the next hop is listed alone.
  QTest::mouseClick(Part<QPushButton>(&window, u"clear_journal"_s), Qt::LeftButton);
  EXPECT_TRUE(journal_.Hops().empty());
  EXPECT_EQ(list.topLevelItemCount(), 0);
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            u""_s);
  EXPECT_FALSE(Part<QPushButton>(&window, u"copy_curl"_s)->isEnabled());
  Hop(0, 200);
  ASSERT_EQ(list.topLevelItemCount(), 1);
  EXPECT_EQ(list.currentItem(), list.topLevelItem(0));
}

TEST_F(ExchangeListTest, FilterHidesPageReadsOrRedirects) {
  Hop(0, 200, {}, "<html>");
  Hop(0, 302, {"method=a"});
  Hop(LastCall(), 200);
  Hop(0, 200, {"method=b"}, R"({"error":{"error_code":4,"error_msg":"Incorrect signature"}})");
  ExchangeWindow window(journal_);
  window.Open();
  CallList& list = *Part<exchange::CallList>(&window, u"call_list"_s);
  ASSERT_EQ(list.topLevelItemCount(), 3);
  QTreeWidgetItem& page = *list.topLevelItem(0);
  QTreeWidgetItem& chain = *list.topLevelItem(1);
  QTreeWidgetItem& failed = *list.topLevelItem(2);
  EXPECT_EQ(failed.text(exchange::kMethod), u"b"_s);
  EXPECT_EQ(failed.text(exchange::kStatus), u"200, ошибка API 4: Incorrect signature"_s);
  const auto hidden = [&] {
    return std::vector<bool>{page.isHidden(), chain.isHidden(), chain.child(0)->isHidden(),
                             chain.child(1)->isHidden(), failed.isHidden()};
  };
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, false, false}));
  Part<QComboBox>(&window, u"filter"_s)->setCurrentIndex(CallList::kApiCalls);
  EXPECT_EQ(hidden(), (std::vector<bool>{true, false, false, false, false}));
  Part<QComboBox>(&window, u"filter"_s)->setCurrentIndex(CallList::kNoRedirects);
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, true, false, false}));
  // Rows that come later follow the filter too. What counts is whether the client followed
  // the hop: a 201 with a Location it went on from is a redirect, a 304 ended the call.
  Hop(0, 301, {"method=c"});
  EXPECT_TRUE(list.NewestCall()->child(0)->isHidden());
  Hop(0, 201, {"method=d"}, "", true);
  Hop(LastCall(), 200);
  QTreeWidgetItem& created = *list.NewestCall()->child(0);
  EXPECT_TRUE(created.isHidden());
  EXPECT_EQ(created.foreground(exchange::kStatus).color(),
            StatusColour(exchange::Outcome::kRedirect, list.palette()));
  Hop(0, 304, {"method=e"}, "");
  QTreeWidgetItem& cached = *list.NewestCall()->child(0);
  EXPECT_FALSE(cached.isHidden());
  EXPECT_EQ(cached.foreground(exchange::kStatus).color(),
            StatusColour(exchange::Outcome::kError, list.palette()));
  Part<QComboBox>(&window, u"filter"_s)->setCurrentIndex(CallList::kAll);
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, false, false}));

  // Each status in the colour of its kind, on the window's palette.
  const QPalette& palette = list.palette();
  EXPECT_EQ(page.foreground(exchange::kStatus).color(),
            StatusColour(exchange::Outcome::kSuccess, palette));
  EXPECT_EQ(chain.child(0)->foreground(exchange::kStatus).color(),
            StatusColour(exchange::Outcome::kRedirect, palette));
  EXPECT_EQ(failed.foreground(exchange::kStatus).color(),
            StatusColour(exchange::Outcome::kError, palette));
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

TEST(StatusColour, ReadableOnLightAndDarkBases) {
  constexpr double kReadable = 4.5;  // WCAG AA for text
  for (const QColor& base : {QColor(Qt::white), QColor(0xf0, 0xf0, 0xf0), QColor(0x1e, 0x1e, 0x1e),
                             QColor(Qt::black), QColor(0x3c, 0x3c, 0x3c)}) {
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    SCOPED_TRACE(base.name().toStdString());
    std::vector<QColor> colours;
    for (const auto outcome :
         {exchange::Outcome::kSuccess, exchange::Outcome::kRedirect, exchange::Outcome::kError}) {
      const QColor colour = StatusColour(outcome, palette);
      EXPECT_GE(Contrast(colour, base), kReadable) << colour.name().toStdString();
      colours.push_back(colour);
    }
    EXPECT_NE(colours[0], colours[1]);
    EXPECT_NE(colours[1], colours[2]);
    EXPECT_NE(colours[0], colours[2]);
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
  CallList& list = *Part<exchange::CallList>(&window, u"call_list"_s);
  ASSERT_EQ(list.topLevelItemCount(), 2);
  EXPECT_EQ(list.currentItem(), list.topLevelItem(1));

  // The filter by its label's mnemonic: API calls only hides the page read.
  alt(u'ф');
  EXPECT_EQ(QApplication::focusWidget(), Part<QComboBox>(&window, u"filter"_s));
  key(Qt::Key_Down);
  EXPECT_EQ(Part<QComboBox>(&window, u"filter"_s)->currentIndex(), CallList::kApiCalls);
  EXPECT_TRUE(list.topLevelItem(0)->isHidden());
  EXPECT_FALSE(list.topLevelItem(1)->isHidden());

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
            http::CurlCommand(*list.HopOf(list.currentItem())));
  EXPECT_EQ(list.HopOf(list.currentItem())->url, peer.Url("/api.php"));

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
