// The exchange window walked over a user id lookup and two posts against the scripted peer:
// the list follows the newest hop, each hop shows its bytes, a post its signature laid open,
// and the copied curl command, run by the real curl, sends the same bytes again. A made-up
// secret shows nowhere. Also the rows of a journal that is full.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <functional>

#include "exchange/call_list.h"
#include "forms.h"
#include "login/Unit2.h"
#include "md5_oracle.h"
#include "modal_script.h"
#include "part.h"
#include "scripted_peer.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using vkprobe::test::Md5Hex;
using vkprobe::test::OkAnswer;

constexpr char kSecret[] = "Qz7Rw2Lk9X";
const std::string kSession(64, 'f');

// Request bytes as the window shows them: CR LF as a line break.
QString Shown(const std::string& bytes) {
  return QString::fromUtf8(bytes).replace(u"\r\n"_s, u"\n"_s);
}

// Every text a widget of `window` shows, the list's cells and tips included.
QStringList TextsOf(QWidget& window) {
  QStringList texts = {window.windowTitle()};
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) texts << edit->toPlainText();
    if (auto* bytes = qobject_cast<exchange::ByteView*>(widget)) {
      texts << QString::fromStdString(bytes->Text());
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    }
    if (auto* list = qobject_cast<exchange::CallList*>(widget)) {
      const QAbstractItemModel& rows = *list->model();
      for (int call = 0; call < rows.rowCount(); ++call) {
        const QModelIndex parent = rows.index(call, 0);
        for (int hop = -1; hop < rows.rowCount(parent); ++hop) {
          for (int c = 0; c < rows.columnCount(); ++c) {
            const QModelIndex cell = hop < 0 ? rows.index(call, c) : rows.index(hop, c, parent);
            texts << cell.data().toString() << cell.data(Qt::ToolTipRole).toString();
          }
        }
      }
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
      for (QTreeWidgetItemIterator row(tree); *row; ++row) {
        for (int c = 0; c < tree->columnCount(); ++c) {
          texts << (*row)->text(c) << (*row)->toolTip(c);
        }
      }
    }
  }
  return texts;
}

class ExchangeWindowTest : public ::testing::Test {
 protected:
  // Presses the send button and closes the dialog of sorted lines with Enter.
  void Send() {
    ModalScript script;
    script.Then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    script.Run([&] { QTest::mouseClick(form_.Button2, Qt::LeftButton); });
    EXPECT_EQ(script.Unused(), 0u);
    EXPECT_EQ(script.Extra(), 0);
  }

  exchange::CallList& List() {
    return *Part<exchange::CallList>(&form_.Exchange(), u"call_list"_s);
  }

  void Select(int row) {
    List().setCurrentIndex(List().model()->index(row, 0));
    QCoreApplication::processEvents();  // the body's text is made on the next turn
  }

  vkprobe::test::ScriptedPeer peer_;
  Forms forms_{{"270415", kSecret, peer_.Url(""), peer_.Url("/api.php")}};
  TForm1& form_ = forms_.Main();
};

TEST_F(ExchangeWindowTest, FollowsALoginAndTwoPosts) {
  const std::string home = OkAnswer("<script>var vk = {id: 1234567, lang: 0};</script>",
                                    "Set-Cookie: remixsid=" + kSession + "; path=/\r\n");
  peer_.Script(home);
  form_.ReadUserId();
  ASSERT_EQ(UserId, "1234567");

  // Opened after the lookup, the window lists it.
  form_.Memo1->setFocus();
  QTest::keyClick(form_.Memo1, Qt::Key_L, Qt::ControlModifier);
  exchange::ExchangeWindow& window = form_.Exchange();
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), u"Обмен с сервером"_s);
  EXPECT_EQ(window.font(), QApplication::font());
  EXPECT_EQ(List().model()->rowCount(), 1);

  form_.ListBox1->Add("uids=1");
  form_.ListBox1->Add("method=getProfiles");
  const std::string profile =
      OkAnswer(R"({"response":[{"uid":1,"first_name":"\u041f\u0430\u0432\u0435\u043b"}]})");
  peer_.Script(profile);
  Send();
  form_.ListBox1->Add("text=a b");
  const std::string plain = OkAnswer("not json \xFF");
  peer_.Script(plain);
  Send();
  ASSERT_EQ(peer_.Requests().size(), 3u);

  // One row per call with its hop below it, the newest selected and its bytes shown; an API
  // call's row names its method, and head and body are counted apart.
  const QAbstractItemModel& list = *List().model();
  ASSERT_EQ(list.rowCount(), 3);
  const struct {
    QString method, hop_method, url;
    std::string answer;
  } rows[] = {{u"GET"_s, u"GET"_s, QString::fromStdString(peer_.Url("/")), home},
              {u"getProfiles"_s, u"POST"_s, QString::fromStdString(peer_.Url("/api.php")), profile},
              {u"getProfiles"_s, u"POST"_s, QString::fromStdString(peer_.Url("/api.php")), plain}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QModelIndex item = list.index(i, 0);
    ASSERT_EQ(list.rowCount(item), 1);
    const QModelIndex hop = list.index(0, 0, item);
    const std::size_t head = rows[i].answer.find("\r\n\r\n") + 4;
    for (const QModelIndex& row : {item, hop}) {
      const auto text = [&](int column) { return row.siblingAtColumn(column).data().toString(); };
      EXPECT_TRUE(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"_s)
                      .match(text(exchange::kTime))
                      .hasMatch());
      EXPECT_EQ(text(exchange::kUrl), rows[i].url);
      EXPECT_EQ(text(exchange::kStatus), u"200"_s);
      EXPECT_FALSE(text(exchange::kDuration).isEmpty());
      EXPECT_EQ(text(exchange::kHeadSize), QString::number(head));
      EXPECT_EQ(text(exchange::kBodySize), QString::number(rows[i].answer.size() - head));
    }
    EXPECT_EQ(item.siblingAtColumn(exchange::kMethod).data().toString(), rows[i].method);
    EXPECT_EQ(hop.siblingAtColumn(exchange::kMethod).data().toString(), rows[i].hop_method);
  }
  EXPECT_EQ(List().currentIndex(), list.index(2, 0));
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            Shown(peer_.Request(2)));
  EXPECT_EQ(Part<QPlainTextEdit>(&window, u"answer_head_text"_s)->toPlainText(),
            Shown(plain.substr(0, plain.find("\r\n\r\n") + 4)));
  Part<QTabWidget>(&window, u"tabs"_s)->setCurrentWidget(Part<QWidget>(&window, u"body_page"_s));
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"body_text"_s)->Text()),
            u"not json \\xFF"_s);

  // The first post: its JSON re-indented with its escapes as written, its signature laid
  // open.
  Select(1);
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            Shown(peer_.Request(1)));
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"body_text"_s)->Text()),
            u"{\n  \"response\": [\n    {\n      \"uid\": 1,\n"
            u"      \"first_name\": \"\\u041f\\u0430\\u0432\\u0435\\u043b\"\n    }\n  ]\n}\n"_s);
  const std::string sig =
      Md5Hex(std::string("1234567") + "api_id=270415method=getProfilessid=uids=1" + kSecret);
  ASSERT_TRUE(peer_.Request(1).ends_with("&sig=" + sig));
  EXPECT_EQ(
      Part<QPlainTextEdit>(&window, u"signature_text"_s)->toPlainText(),
      u"sig = MD5 от частей подряд; « | » во входе MD5 ниже только отделяет части для чтения и "
      u"в MD5 не входит:\n\n"
      u"user_id:\t1234567\n"
      u"строка 1:\tapi_id=270415\n"
      u"строка 2:\tmethod=getProfiles\n"
      u"строка 3:\tsid=\n"
      u"строка 4:\tuids=1\n"
      u"секрет:\t••••••••••\n\n"
      u"Вход MD5:\t1234567 | api_id=270415 | method=getProfiles | sid= | uids=1 | ••••••••••\n"
      u"sig:\t"_s +
          QString::fromStdString(sig) + u"\n"_s);
  Part<QCheckBox>(&window, u"body_as_received"_s)->setChecked(true);
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"body_text"_s)->Text()),
            uR"({"response":[{"uid":1,"first_name":"\u041f\u0430\u0432\u0435\u043b"}]})"_s);
  Part<QCheckBox>(&window, u"body_as_received"_s)->setChecked(false);

  // The page request has no signature.
  Select(0);
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            Shown(peer_.Request(0)));
  EXPECT_EQ(Part<QPlainTextEdit>(&window, u"signature_text"_s)->toPlainText(),
            u"Не запрос к API: подписи нет."_s);

  // Copy as curl: with the stored session cookie, and the real curl sends the same bytes.
  Select(1);
  QTest::mouseClick(Part<QPushButton>(&window, u"copy_curl"_s), Qt::LeftButton);
  const QString command = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(command.contains(QString::fromStdString("remixsid=" + kSession)));
  peer_.Script(vkprobe::test::Reply(OkAnswer("ok")).Close());
  QProcess curl;
  curl.start(u"bash"_s, {u"-c"_s, command + u" --silent --output /dev/null"_s});
  ASSERT_TRUE(curl.waitForFinished(10000));
  EXPECT_EQ(curl.exitCode(), 0) << curl.readAllStandardError().toStdString();
  ASSERT_TRUE(peer_.WaitForRequests(4));
  EXPECT_EQ(peer_.Request(3), peer_.Request(1));

  // The answer box's context menu ends with the same way in.
  window.hide();
  QMenu* menu = OpenContextMenu(form_.Memo1);
  ASSERT_NE(menu, nullptr);
  QAction* last = menu->actions().back();
  EXPECT_EQ(last->text(), u"Обмен с сервером"_s);
  EXPECT_EQ(last->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
  last->trigger();
  menu->close();
  EXPECT_TRUE(window.isVisible());

  // The secret is in no text of the window, whichever hop is shown, nor in the command.
  const QString secret = QString::fromLatin1(kSecret);
  EXPECT_FALSE(command.contains(secret));
  for (int i = 0; i < 3; ++i) {
    Select(i);
    for (const QString& text : TextsOf(window)) EXPECT_FALSE(text.contains(secret)) << i;
  }
}

// A signature belongs to its call: a post redirected to a GET is one call of two hops, both
// showing it, and the next call, a page request, has none.
TEST_F(ExchangeWindowTest, ASignatureBelongsToItsCall) {
  form_.Exchange().Open();
  peer_.Script("HTTP/1.1 302 Found\r\nLocation: /done\r\nContent-Length: 0\r\n\r\n");
  peer_.Script(OkAnswer("{}"));
  form_.ListBox1->Add("method=wall.get");
  Send();
  peer_.Script(OkAnswer("<script>var vk = {id: 5, lang: 0};</script>"));
  form_.ReadUserId();
  exchange::ExchangeWindow& window = form_.Exchange();
  exchange::CallList& list = List();
  const QAbstractItemModel& rows = *list.model();
  ASSERT_EQ(rows.rowCount(), 2);
  const QModelIndex post = rows.index(0, 0);
  ASSERT_EQ(rows.rowCount(post), 2);
  EXPECT_TRUE(list.isExpanded(post));
  EXPECT_EQ(rows.index(0, exchange::kMethod).data(), u"wall.get"_s);
  EXPECT_EQ(rows.index(0, exchange::kStatus).data(), u"200"_s);
  EXPECT_EQ(rows.index(0, exchange::kStatus, post).data(), u"302"_s);
  EXPECT_EQ(rows.index(1, exchange::kMethod, post).data(), u"GET"_s);
  list.setCurrentIndex(rows.index(0, 0, post));
  const QString signature = Part<QPlainTextEdit>(&window, u"signature_text"_s)->toPlainText();
  EXPECT_TRUE(signature.startsWith(u"sig = MD5"_s)) << signature.toStdString();
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            Shown(peer_.Request(0)));
  list.setCurrentIndex(rows.index(1, 0, post));
  EXPECT_EQ(Part<QPlainTextEdit>(&window, u"signature_text"_s)->toPlainText(), signature);
  // The call's row shows its last hop.
  list.setCurrentIndex(post);
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            Shown(peer_.Request(1)));
  Select(1);
  EXPECT_EQ(Part<QPlainTextEdit>(&window, u"signature_text"_s)->toPlainText(),
            u"Не запрос к API: подписи нет."_s);
}

// A full journal drops its oldest hop as a new one ends; the rows stay those of the hops. A
// hop that sent nothing has no curl command to copy.
TEST(ExchangeWindow, RowsFollowAFullJournal) {
  http::Journal journal;
  const auto hop = [&](int n) {
    http::Hop hop = journal.Begin(journal.BeginCall(), "GET", "http://h/" + std::to_string(n));
    hop.target = "/" + std::to_string(n);
    hop.version = "HTTP/1.1";
    hop.request = "GET /" + std::to_string(n) + " HTTP/1.1\r\n\r\n";
    hop.head_size = hop.request.size();
    journal.End(std::move(hop));
  };
  for (int n = 1; n < static_cast<int>(http::Journal::kMaxHops); ++n) hop(n);
  exchange::ExchangeWindow window(journal);
  window.Open();
  hop(200);
  hop(201);

  auto& list = *Part<exchange::CallList>(&window, u"call_list"_s);
  const QAbstractItemModel& rows = *list.model();
  ASSERT_EQ(rows.rowCount(), 200);
  EXPECT_EQ(rows.index(0, exchange::kUrl).data(), u"http://h/2"_s);
  EXPECT_EQ(list.currentIndex(), rows.index(199, 0));
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            u"GET /201 HTTP/1.1\n\n"_s);
  list.setCurrentIndex(rows.index(0, 0));
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"request_text"_s)->Text()),
            u"GET /2 HTTP/1.1\n\n"_s);
  EXPECT_TRUE(Part<QPushButton>(&window, u"copy_curl"_s)->isEnabled());

  http::Hop unsent = journal.Begin(journal.BeginCall(), "GET", "https://h/");
  unsent.error = "IOHandler value is not valid";
  journal.End(std::move(unsent));
  ASSERT_EQ(rows.rowCount(), 200);
  EXPECT_EQ(rows.index(0, exchange::kUrl).data(), u"http://h/3"_s);
  EXPECT_EQ(rows.index(199, exchange::kStatus).data(), u"ошибка"_s);
  list.setCurrentIndex(rows.index(199, 0));
  EXPECT_FALSE(Part<QPushButton>(&window, u"copy_curl"_s)->isEnabled());
}

// The hop-ended listener leaves the open body tab as it is; the body's text is made once the
// event loop runs again, through the JSON view.
TEST(ExchangeWindow, BodyIsMadeAfterTheListener) {
  http::Journal journal;
  exchange::ExchangeWindow window(journal);
  window.Open();
  Part<QTabWidget>(&window, u"tabs"_s)->setCurrentWidget(Part<QWidget>(&window, u"body_page"_s));
  http::Hop hop = journal.Begin(journal.BeginCall(), "POST", "http://h/api.php");
  hop.body = R"({"b":1.10,"a":[]})";
  journal.End(std::move(hop));
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"body_text"_s)->Text()),
            u""_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(QString::fromStdString(Part<exchange::ByteView>(&window, u"body_text"_s)->Text()),
            u"{\n  \"b\": 1.10,\n  \"a\": []\n}\n"_s);
}

// Search across every call, by keyboard from the list: the count over all of them, and each
// match shown in its hop and its tab, in journal order, round both ways.
TEST(ExchangeWindow, SearchesAcrossEveryCall) {
  http::Journal journal;
  const auto add = [&](std::string url, auto fill) {
    http::Hop hop = journal.Begin(journal.BeginCall(), "GET", std::move(url));
    hop.request = "GET / HTTP/1.1\r\n\r\n";
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", "text/plain"}}}};
    fill(hop);
    hop.body_size = hop.body.size();
    journal.End(std::move(hop));
  };
  add("http://h/page", [](http::Hop& hop) { hop.body = "ключ один"; });
  add("http://h/api.php", [](http::Hop& hop) {
    hop.request = "POST /api.php HTTP/1.1\r\n\r\nname=%D0%BA%D0%BB%D1%8E%D1%87";
    hop.form_lines = {"name=%D0%BA%D0%BB%D1%8E%D1%87"};
  });
  add("http://h/third", [](http::Hop& hop) {
    hop.blocks[0].headers.push_back({"X-Note", "Ключ"});
  });
  exchange::ExchangeWindow window(journal);
  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto& list = *Part<exchange::CallList>(&window, u"call_list"_s);
  auto& tabs = *Part<QTabWidget>(&window, u"tabs"_s);
  auto& count = *Part<QLabel>(&window, u"find_count"_s);
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_F, Qt::ControlModifier);
  QCheckBox& across = *Part<QCheckBox>(&window, u"find_across"_s);
  ASSERT_TRUE(across.isVisible());
  across.setChecked(true);
  Type(Part<QLineEdit>(&window, u"find_text"_s), u"КЛЮЧ"_s);
  // The search goes on between events.
  ASSERT_TRUE(QTest::qWaitFor([&] { return count.text() == u"1 из 3"_s; }))
      << count.text().toStdString();

  const auto shown_url = [&] { return list.CurrentHop()->url; };
  const auto body = [&] { return Part<exchange::ByteView>(&window, u"body_text"_s); };
  const auto head = [&] { return Part<QPlainTextEdit>(&window, u"answer_head_text"_s); };
  const auto form = [&] { return Part<QTreeWidget>(&window, u"form_fields"_s); };
  const struct {
    QString count;
    std::string url;
    const char* page;
    std::function<bool()> selected;
  } steps[] = {
      {u"1 из 3"_s, "http://h/page", "body_page",
       [&] { return body()->SelectedText() == u"ключ"_s; }},
      {u"2 из 3"_s, "http://h/api.php", "request_page",
       [&] {
         return form()->currentItem() == form()->topLevelItem(0) && form()->currentColumn() == 1;
       }},
      {u"3 из 3"_s, "http://h/third", "answer_head_page",
       [&] { return head()->isVisible() && head()->textCursor().selectedText() == u"Ключ"_s; }},
      {u"1 из 3"_s, "http://h/page", "body_page",
       [&] { return body()->SelectedText() == u"ключ"_s; }},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(count.text(), steps[i].count);
    EXPECT_EQ(shown_url(), steps[i].url);
    EXPECT_EQ(tabs.currentWidget()->objectName().toStdString(), steps[i].page);
    EXPECT_TRUE(steps[i].selected());
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(count.text(), u"3 из 3"_s);
  EXPECT_EQ(shown_url(), "http://h/third");
  // Back to the open tab alone: the head as received holds one.
  across.setChecked(false);
  EXPECT_EQ(count.text(), u"1 из 1"_s);
  EXPECT_EQ(shown_url(), "http://h/third");
}

// Over bodies of a mebibyte the search goes on a slice at a time between events, the count
// growing with "…" until it is done.
TEST(ExchangeWindow, SearchAcrossLargeBodiesGoesOnBetweenEvents) {
  http::Journal journal;
  constexpr int kHops = 12;
  for (int i = 0; i < kHops; ++i) {
    http::Hop hop = journal.Begin(journal.BeginCall(), "POST", "http://h/api.php");
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", "application/json"}}}};
    hop.body = "[\"ключ\"" + std::string((std::size_t{1} << 20) - 20, ' ') + "]";
    hop.body_size = hop.body.size();
    journal.End(std::move(hop));
  }
  exchange::ExchangeWindow window(journal);
  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto& list = *Part<exchange::CallList>(&window, u"call_list"_s);
  auto& count = *Part<QLabel>(&window, u"find_count"_s);
  QTest::keyClick(&list, Qt::Key_F, Qt::ControlModifier);
  Part<QCheckBox>(&window, u"find_across"_s)->setChecked(true);
  Part<QLineEdit>(&window, u"find_text"_s)->setText(u"КЛЮЧ"_s);
  QStringList counts;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (counts.isEmpty() || counts.back() != count.text()) counts << count.text();
        return count.text() == u"1 из 12"_s;
      },
      60000))
      << counts.join(u" | "_s).toStdString();
  EXPECT_GT(counts.size(), 2) << counts.join(u" | "_s).toStdString();
  EXPECT_TRUE(counts[counts.size() - 2].endsWith(u'…')) << counts.join(u" | "_s).toStdString();
  EXPECT_EQ(list.CurrentHop()->serial, journal.Hops().front().serial);
}

// Esc closes what is open, innermost first: the find bar wherever the focus is, then the
// window; closed with the bar open, the window opens again without it. In the filter's open
// list, Esc closes the list alone.
TEST(ExchangeWindow, EscClosesThePopupThenTheFindBarThenTheWindow) {
  http::Journal journal;
  http::Hop hop = journal.Begin(journal.BeginCall(), "GET", "http://h/");
  hop.request = "GET / HTTP/1.1\r\n\r\n";
  journal.End(std::move(hop));
  exchange::ExchangeWindow window(journal);
  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto& filter = *Part<QComboBox>(&window, u"filter_kind"_s);
  auto& find = *Part<exchange::FindBar>(&window, u"find_bar"_s);
  auto& list = *Part<exchange::CallList>(&window, u"call_list"_s);
  const auto escape = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };

  list.setFocus();
  QTest::keyClick(&list, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(find.isVisible());
  Type(Part<QLineEdit>(&window, u"find_text"_s), u"нет такого"_s);
  EXPECT_EQ(Part<QLabel>(&window, u"find_count"_s)->text(), u"Не найдено"_s);
  list.setFocus();
  escape();
  EXPECT_FALSE(find.isVisible());
  EXPECT_TRUE(window.isVisible());
  escape();
  EXPECT_FALSE(window.isVisible());

  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&list, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(find.isVisible());
  QTest::keyClick(&list, Qt::Key_W, Qt::ControlModifier);
  ASSERT_FALSE(window.isVisible());
  window.Open();
  EXPECT_FALSE(find.isVisible());

  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  filter.setFocus();
  filter.showPopup();
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  // As the X server sends it: to the window that has the keyboard, the list's owner.
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  EXPECT_TRUE(window.isVisible());
}

// Ctrl+PgDn and Ctrl+PgUp switch the tabs from the list too, round the end.
TEST(ExchangeWindow, TabsSwitchFromTheList) {
  http::Journal journal;
  exchange::ExchangeWindow window(journal);
  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto& list = *Part<exchange::CallList>(&window, u"call_list"_s);
  auto& tabs = *Part<QTabWidget>(&window, u"tabs"_s);
  list.setFocus();
  const int last = tabs.count() - 1;
  const struct {
    Qt::Key key;
    int tab;
  } steps[] = {
      {Qt::Key_PageDown, 1}, {Qt::Key_PageUp, 0}, {Qt::Key_PageUp, last}, {Qt::Key_PageDown, 0}};
  for (const auto& step : steps) {
    QTest::keyClick(&list, step.key, Qt::ControlModifier);
    EXPECT_EQ(tabs.currentIndex(), step.tab);
    EXPECT_TRUE(list.hasFocus());
  }
}

// The border between the list and the details: Tab from the list stops at it, named for screen
// readers and shown in the highlight colour, and the arrow keys move it by a line.
TEST(ExchangeWindow, TheSplitterMovesFromTheKeyboard) {
  http::Journal journal;
  exchange::ExchangeWindow window(journal);
  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto& splitter = *Part<QSplitter>(&window, u"list_splitter"_s);
  auto& list = *Part<exchange::CallList>(&window, u"call_list"_s);
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Tab);
  QSplitterHandle* handle = splitter.handle(1);
  ASSERT_EQ(QApplication::focusWidget(), handle);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(handle)->text(QAccessible::Name),
            u"Граница списка вызовов и подробностей"_s);
  const QImage shown = handle->grab().toImage();
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2),
            handle->palette().color(QPalette::Highlight));
  const int line = handle->fontMetrics().height();
  const int top = splitter.sizes()[0];
  QTest::keyClick(handle, Qt::Key_Down);
  EXPECT_EQ(splitter.sizes()[0], top + line);
  QTest::keyClick(handle, Qt::Key_Up);
  QTest::keyClick(handle, Qt::Key_Up);
  EXPECT_EQ(splitter.sizes()[0], top - line);
  // On to the details.
  QTest::keyClick(handle, Qt::Key_Tab);
  EXPECT_TRUE(
      Part<exchange::HopView>(&window, u"hop_view"_s)->isAncestorOf(QApplication::focusWidget()));
}

// What a screen reader is told: the three windows are windows, the filter is named by what it
// filters and its value is the choice, and the open tab is the selected one.
TEST(ExchangeWindow, ScreenReadersHearRolesNamesAndStates) {
  Forms forms(OfflineSettings());
  exchange::ExchangeWindow& window = forms.Main().Exchange();
  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (QWidget* shown : std::initializer_list<QWidget*>{&forms.Main(), Form2, &window}) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shown)->role(), QAccessible::Window)
        << shown->windowTitle().toStdString();
  }
  auto& filter = *Part<QComboBox>(&window, u"filter_kind"_s);
  filter.setCurrentIndex(1);
  QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(&filter);
  EXPECT_EQ(combo->role(), QAccessible::ComboBox);
  EXPECT_EQ(combo->text(QAccessible::Name), u"Фильтр списка вызовов"_s);
  EXPECT_EQ(combo->text(QAccessible::Value), u"Только вызовы API"_s);
  auto& tabs = *Part<QTabWidget>(&window, u"tabs"_s);
  for (const int open : {0, 2}) {
    tabs.setCurrentIndex(open);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs.tabBar());
    std::vector<bool> selected;
    for (int i = 0; i < bar->childCount(); ++i) {
      if (bar->child(i)->role() == QAccessible::PageTab) {
        selected.push_back(bar->child(i)->state().selected);
      }
    }
    std::vector<bool> expected(static_cast<std::size_t>(tabs.count()), false);
    expected[static_cast<std::size_t>(open)] = true;
    EXPECT_EQ(selected, expected) << open;
  }
}

}  // namespace
}  // namespace vkprobe::ui::test
