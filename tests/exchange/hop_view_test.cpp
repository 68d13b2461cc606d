// The hop view on real widgets, over a hop made by hand: the form fields and the answer
// headers as tables, the cookies sent and set, the timing line, find in the open tab (count,
// next and previous, Esc before the window's own Esc, by keyboard alone), copying the URL and
// the body, and saving the body's exact bytes through the file dialog.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <fstream>
#include <functional>
#include <iterator>

#include "error.h"
#include "exchange/detail_text.h"
#include "exchange/exchange_window.h"
#include "exchange/hop_view.h"
#include "modal_script.h"
#include "part.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using std::chrono::microseconds;

const std::string kBody = "{\"a\":1}\r\nзначение\t\x01 \xFF конец";

http::Hop PostHop() {
  http::Hop hop;
  hop.method = "POST";
  hop.url = "http://127.0.0.1:8080/api.php?q=%D0%AF";
  hop.request =
      "POST /api.php HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: remixsid=abc; b=2\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n\r\n"
      "method=getProfiles&text=a%20b%26c&name=%D0%9F%D0%B0%D0%B2%D0%B5%D0%BB&bare";
  hop.request_headers = {{"Host", "127.0.0.1"},
                         {"Cookie", "remixsid=abc; b=2"},
                         {"Content-Type", "application/x-www-form-urlencoded"}};
  hop.form_lines = {"method=getProfiles", "text=a%20b%26c", "name=%D0%9F%D0%B0%D0%B2%D0%B5%D0%BB",
                    "bare"};
  hop.blocks = {{"HTTP/1.1 100 Continue", 100, "Continue", {{"Set-Cookie2", "early=0"}}},
                {"HTTP/1.1 200 OK",
                 200,
                 "OK",
                 {{"Content-Type", "application/json"},
                  {"Set-Cookie",
                   "remixsid=new; path=/; domain=.vk.com; expires=Thu, 01 Jan 2032 00:00:00 GMT; "
                   "HttpOnly; Secure; SameSite=Lax"},
                  {"set-cookie", "x=1"}}}};
  hop.body = kBody;
  hop.connected = microseconds(1500);
  hop.sent = microseconds(2000);
  hop.first_byte = microseconds(12000);
  hop.last_byte = microseconds(12500);
  hop.duration = microseconds(13000);
  return hop;
}

QStringList Texts(const QTreeWidgetItem& item) {
  QStringList texts;
  for (int c = 0; c < item.columnCount(); ++c) texts << item.text(c);
  return texts;
}

class HopViewTest : public ::testing::Test {
 protected:
  HopViewTest() {
    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(view_);
    window_.resize(900, 600);
    window_.show();
    window_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
    view_->Show(&hop_, nullptr);
    QCoreApplication::processEvents();
  }

  http::Hop hop_ = PostHop();
  QWidget window_;
  exchange::HopView* view_ = new exchange::HopView;
};

TEST_F(HopViewTest, TablesOfFieldsHeadersAndCookies) {
  // The form as sent, decoded, in order; a line without "=" is all name.
  QTreeWidget& form = *Part<QTreeWidget>(view_, u"form_fields"_s);
  EXPECT_FALSE(form.isHidden());
  ASSERT_EQ(form.topLevelItemCount(), 4);
  const QStringList fields[] = {{u"method"_s, u"getProfiles"_s},
                                {u"text"_s, u"a b&c"_s},
                                {u"name"_s, u"Павел"_s},
                                {u"bare"_s, u""_s}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Texts(*form.topLevelItem(i)), fields[i]) << i;

  // Every block, the interim one too, with its headers below it.
  QTreeWidget& head = *Part<QTreeWidget>(view_, u"answer_headers"_s);
  ASSERT_EQ(head.topLevelItemCount(), 2);
  EXPECT_EQ(head.topLevelItem(0)->text(0), u"HTTP/1.1 100 Continue"_s);
  ASSERT_EQ(head.topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(Texts(*head.topLevelItem(0)->child(0)), (QStringList{u"Set-Cookie2"_s, u"early=0"_s}));
  QTreeWidgetItem& final_block = *head.topLevelItem(1);
  EXPECT_EQ(final_block.text(0), u"HTTP/1.1 200 OK"_s);
  ASSERT_EQ(final_block.childCount(), 3);
  EXPECT_EQ(Texts(*final_block.child(0)), (QStringList{u"Content-Type"_s, u"application/json"_s}));
  EXPECT_EQ(final_block.child(2)->text(0), u"set-cookie"_s);
  // The raw head is the other way to read it.
  EXPECT_TRUE(Part<QPlainTextEdit>(view_, u"answer_head_text"_s)->isHidden());
  Part<QCheckBox>(view_, u"answer_head_as_received"_s)->setChecked(true);
  EXPECT_TRUE(Part<QTreeWidget>(view_, u"answer_headers"_s)->isHidden());
  EXPECT_TRUE(Part<QPlainTextEdit>(view_, u"answer_head_text"_s)
                  ->toPlainText()
                  .startsWith(u"HTTP/1.1 100 Continue\nSet-Cookie2: early=0\n\n"_s));

  // Sent, then set with their attributes.
  QTreeWidget& cookies = *Part<QTreeWidget>(view_, u"cookies"_s);
  ASSERT_EQ(cookies.topLevelItemCount(), 2);
  QTreeWidgetItem& sent = *cookies.topLevelItem(0);
  QTreeWidgetItem& set = *cookies.topLevelItem(1);
  EXPECT_EQ(sent.text(0), u"Отправлены с запросом"_s);
  ASSERT_EQ(sent.childCount(), 2);
  EXPECT_EQ(Texts(*sent.child(0)), (QStringList{u"remixsid"_s, u"abc"_s, {}, {}, {}, {}, {}}));
  EXPECT_EQ(Texts(*sent.child(1)), (QStringList{u"b"_s, u"2"_s, {}, {}, {}, {}, {}}));
  EXPECT_EQ(set.text(0), u"Установлены ответом"_s);
  ASSERT_EQ(set.childCount(), 3);
  EXPECT_EQ(Texts(*set.child(0)), (QStringList{u"early"_s, u"0"_s, {}, {}, {}, {}, {}}));
  EXPECT_EQ(Texts(*set.child(1)),
            (QStringList{u"remixsid"_s, u"new"_s, u"vk.com"_s, u"/"_s, u"2032-01-01 00:00:00 UTC"_s,
                         u"Lax"_s, u"HttpOnly, Secure"_s}));
  EXPECT_EQ(Texts(*set.child(2)), (QStringList{u"x"_s, u"1"_s, {}, {}, {}, {}, {}}));

  // A GET: no form table, no cookies either way.
  http::Hop get;
  get.request = "GET / HTTP/1.1\r\n\r\n";
  view_->Show(&get, nullptr);
  EXPECT_TRUE(Part<QTreeWidget>(view_, u"form_fields"_s)->isHidden());
  EXPECT_EQ(Part<QTreeWidget>(view_, u"form_fields"_s)->topLevelItemCount(), 0);
  EXPECT_EQ(cookies.topLevelItem(0)->text(0), u"Отправлены с запросом: нет"_s);
  EXPECT_EQ(cookies.topLevelItem(1)->text(0), u"Установлены ответом: нет"_s);
  EXPECT_EQ(cookies.topLevelItem(1)->childCount(), 0);
}

TEST_F(HopViewTest, TimingLine) {
  EXPECT_EQ(Part<QLabel>(view_, u"timing"_s)->text(),
            u"Соединение: 1,5 мс · отправка: 0,5 мс · ожидание первого байта: 10,0 мс · "
            u"загрузка: 0,5 мс · всего: 13,0 мс"_s);
  const struct {
    const char* what;
    std::optional<microseconds> connected, sent, first_byte, last_byte;
    QString line;
  } cases[] = {
      {"a connection kept from before",
       {},
       microseconds(300),
       microseconds(800),
       microseconds(900),
       u"Соединение: прежнее соединение · отправка: 0,3 мс · ожидание первого байта: 0,5 мс · "
       u"загрузка: 0,1 мс · всего: 1,0 мс"_s},
      {"refused before connecting",
       {},
       {},
       {},
       {},
       u"Соединение: — · отправка: — · ожидание первого байта: — · загрузка: — · "
       u"всего: 1,0 мс"_s},
      {"no answer after sending",
       microseconds(100),
       microseconds(200),
       {},
       {},
       u"Соединение: 0,1 мс · отправка: 0,1 мс · ожидание первого байта: — · загрузка: — · "
       u"всего: 1,0 мс"_s},
  };
  for (const auto& c : cases) {
    http::Hop hop;
    hop.connected = c.connected;
    hop.sent = c.sent;
    hop.first_byte = c.first_byte;
    hop.last_byte = c.last_byte;
    hop.duration = microseconds(1000);
    view_->Show(&hop, nullptr);
    EXPECT_EQ(Part<QLabel>(view_, u"timing"_s)->text(), c.line) << c.what;
  }
}

// The timing line stays one line from hop to hop, whatever its length, so the tabs below it
// never move; where the window is too narrow it is cut with "…" and read whole in its tip and
// by screen readers. The cookie value column shows a session id whole.
TEST_F(HopViewTest, TimingStaysOneLineAndCookieValuesShowWhole) {
  auto& timing = *Part<QLabel>(view_, u"timing"_s);
  auto& tabs = *Part<QTabWidget>(view_, u"tabs"_s);
  http::Hop kept = PostHop();
  kept.connected.reset();  // "прежнее соединение", the longest line
  kept.duration = microseconds(123456789);
  const QString long_line = exchange::TimingText(kept);
  for (const int width : {900, 260}) {
    SCOPED_TRACE(width);
    window_.resize(width, 600);
    view_->Show(&hop_, nullptr);
    QCoreApplication::processEvents();
    const int tabs_at = tabs.y();
    const int height = timing.height();
    const int least_width = view_->minimumSizeHint().width();
    view_->Show(&kept, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs.y(), tabs_at);
    EXPECT_EQ(timing.height(), height);
    EXPECT_LE(height, timing.fontMetrics().lineSpacing() * 3 / 2);
    // The line asks for no room.
    EXPECT_EQ(view_->minimumSizeHint().width(), least_width);
    EXPECT_EQ(timing.toolTip(), long_line);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&timing)->text(QAccessible::Name), long_line);
    EXPECT_EQ(timing.text() == long_line, width == 900) << timing.text().toStdString();
    EXPECT_EQ(timing.text().endsWith(u'…'), width < 900);
  }

  const std::string sid(64, 'f');
  http::Hop login = PostHop();
  login.blocks.back().headers = {{"Set-Cookie", "remixsid=" + sid + "; path=/"}};
  window_.resize(900, 600);
  view_->Show(&login, nullptr);
  auto& cookies = *Part<QTreeWidget>(view_, u"cookies"_s);
  tabs.setCurrentWidget(&cookies);
  QCoreApplication::processEvents();
  EXPECT_GE(cookies.header()->sectionSize(exchange::kCookieValue),
            cookies.fontMetrics().horizontalAdvance(QString::fromStdString(sid)));
}

TEST_F(HopViewTest, ViewsOfBytesAreFixedWidthAndWrapOnRequest) {
  for (QWidget* text :
       std::initializer_list<QWidget*>{Part<exchange::ByteView>(view_, u"request_text"_s),
                                       Part<exchange::ByteView>(view_, u"body_text"_s),
                                       Part<QPlainTextEdit>(view_, u"answer_head_text"_s),
                                       Part<QPlainTextEdit>(view_, u"signature_text"_s)}) {
    EXPECT_TRUE(QFontInfo(text->font()).fixedPitch()) << text->accessibleName().toStdString();
  }
  auto* signature = Part<QPlainTextEdit>(view_, u"signature_text"_s);
  const auto wraps = [](exchange::ByteView* view) { return [view] { return view->Wraps(); }; };
  const struct {
    QCheckBox* toggle;
    std::function<bool()> wraps;
    bool wrapped;
  } toggles[] = {{Part<QCheckBox>(view_, u"request_wrap"_s),
                  wraps(Part<exchange::ByteView>(view_, u"request_text"_s)), false},
                 {Part<QCheckBox>(view_, u"body_wrap"_s),
                  wraps(Part<exchange::ByteView>(view_, u"body_text"_s)), true},
                 {Part<QCheckBox>(view_, u"signature_wrap"_s),
                  [&] { return signature->lineWrapMode() == QPlainTextEdit::WidgetWidth; }, false}};
  for (const auto& t : toggles) {
    SCOPED_TRACE(t.toggle->objectName().toStdString());
    EXPECT_EQ(t.toggle->isChecked(), t.wrapped);
    EXPECT_EQ(t.wraps(), t.wrapped);
    t.toggle->toggle();
    EXPECT_EQ(t.wraps(), !t.wrapped);
  }
}

// Every view shows when it has the focus: its frame takes the highlight colour.
TEST_F(HopViewTest, FocusIsVisibleInEveryView) {
  const struct {
    QWidget* page;
    QAbstractScrollArea* view;
  } views[] = {
      {Part<QWidget>(view_, u"request_page"_s), Part<exchange::ByteView>(view_, u"request_text"_s)},
      {Part<QWidget>(view_, u"request_page"_s), Part<QTreeWidget>(view_, u"form_fields"_s)},
      {Part<QWidget>(view_, u"answer_head_page"_s), Part<QTreeWidget>(view_, u"answer_headers"_s)},
      {Part<QWidget>(view_, u"body_page"_s), Part<exchange::ByteView>(view_, u"body_text"_s)},
      {Part<QTreeWidget>(view_, u"cookies"_s), Part<QTreeWidget>(view_, u"cookies"_s)},
      {Part<QWidget>(view_, u"signature_page"_s),
       Part<QPlainTextEdit>(view_, u"signature_text"_s)}};
  const auto top_edge = [](QWidget* view) {
    return view->grab().toImage().pixel(view->width() / 2, 0);
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.view->accessibleName().toStdString());
    Part<QTabWidget>(view_, u"tabs"_s)->setCurrentWidget(v.page);
    const QRgb highlight = v.view->palette().color(QPalette::Highlight).rgb();
    Part<QTabWidget>(view_, u"tabs"_s)->setFocus();
    EXPECT_NE(top_edge(v.view), highlight);
    v.view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.view->hasFocus(); }));
    EXPECT_EQ(top_edge(v.view), highlight);
  }
}

// Every tab and button of the pane has its own mnemonic; every view a name for screen readers.
TEST_F(HopViewTest, MnemonicsAndAccessibleNames) {
  Part<exchange::FindBar>(view_, u"find_bar"_s)->Open();
  QStringList texts;
  for (int i = 0; i < Part<QTabWidget>(view_, u"tabs"_s)->count(); ++i)
    texts << Part<QTabWidget>(view_, u"tabs"_s)->tabText(i);
  for (QAbstractButton* button : view_->findChildren<QAbstractButton*>()) {
    if (button->isVisibleTo(&window_) && !button->inherits("QCheckBox")) texts << button->text();
  }
  texts << Part<QCheckBox>(view_, u"body_as_received"_s)->text()
        << Part<QCheckBox>(view_, u"body_wrap"_s)->text();
  QStringList keys;
  for (const QString& text : texts) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    EXPECT_FALSE(key.isEmpty()) << text.toStdString();
    EXPECT_FALSE(keys.contains(key.toString())) << text.toStdString();
    keys << key.toString();
  }
  for (QWidget* widget : std::initializer_list<QWidget*>{
           Part<exchange::ByteView>(view_, u"request_text"_s),
           Part<QTreeWidget>(view_, u"form_fields"_s),
           Part<QTreeWidget>(view_, u"answer_headers"_s),
           Part<QPlainTextEdit>(view_, u"answer_head_text"_s),
           Part<exchange::ByteView>(view_, u"body_text"_s), Part<QTreeWidget>(view_, u"cookies"_s),
           Part<QPlainTextEdit>(view_, u"signature_text"_s), Part<QLineEdit>(view_, u"find_text"_s),
           Part<QPushButton>(view_, u"copy_url"_s), Part<QPushButton>(view_, u"copy_curl"_s),
           Part<QTabWidget>(view_, u"tabs"_s)}) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(accessible, nullptr);
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
        << widget->metaObject()->className();
    EXPECT_FALSE(accessible->text(QAccessible::Name).contains(u'&'));
  }
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Part<QPushButton>(view_, u"copy_curl"_s))
                ->text(QAccessible::Name),
            u"Копировать как curl"_s);
  QAccessibleInterface* tab_bar =
      QAccessible::queryAccessibleInterface(Part<QTabWidget>(view_, u"tabs"_s)->tabBar());
  QStringList tab_names;
  for (int i = 0; i < tab_bar->childCount(); ++i) {
    if (tab_bar->child(i)->role() == QAccessible::PageTab) {
      tab_names << tab_bar->child(i)->text(QAccessible::Name);
    }
  }
  EXPECT_EQ(tab_names, (QStringList{u"Запрос"_s, u"Заголовки ответа"_s, u"Тело ответа"_s,
                                    u"Cookies"_s, u"Подпись"_s}));
}

// Finds in the open tab, counts, goes round both ways, counts again in another tab; Esc in the
// bar closes the bar and not the window, whose own Esc works again once the bar is closed.
TEST_F(HopViewTest, FindCountsAndGoesRound) {
  int window_escapes = 0;
  QObject::connect(new QShortcut(Qt::Key_Escape, &window_), &QShortcut::activated,
                   [&] { ++window_escapes; });
  Part<QTabWidget>(view_, u"tabs"_s)->setCurrentWidget(Part<QTreeWidget>(view_, u"cookies"_s));
  QTest::keyClick(Part<QTabWidget>(view_, u"tabs"_s), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(Part<exchange::FindBar>(view_, u"find_bar"_s)->isVisible());
  EXPECT_TRUE(Part<QLineEdit>(view_, u"find_text"_s)->hasFocus());
  QTest::keyClicks(Part<QLineEdit>(view_, u"find_text"_s), u"REMIXSID"_s);
  EXPECT_EQ(Part<QLabel>(view_, u"find_count"_s)->text(), u"1 из 2"_s);
  // A screen reader hears the count as it reads.
  const auto heard = [&] {
    return QAccessible::queryAccessibleInterface(Part<QLabel>(view_, u"find_count"_s))
        ->text(QAccessible::Name);
  };
  EXPECT_EQ(heard(), u"1 из 2"_s);
  QTreeWidget& cookies = *Part<QTreeWidget>(view_, u"cookies"_s);
  EXPECT_EQ(cookies.currentItem(), cookies.topLevelItem(0)->child(0));
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString count;
    QTreeWidgetItem* item;
  } steps[] = {
      {Qt::Key_F3, Qt::NoModifier, u"2 из 2"_s, cookies.topLevelItem(1)->child(1)},
      {Qt::Key_F3, Qt::NoModifier, u"1 из 2"_s, cookies.topLevelItem(0)->child(0)},
      {Qt::Key_F3, Qt::ShiftModifier, u"2 из 2"_s, cookies.topLevelItem(1)->child(1)},
      {Qt::Key_Return, Qt::NoModifier, u"1 из 2"_s, cookies.topLevelItem(0)->child(0)},
  };
  for (const auto& step : steps) {
    QTest::keyClick(Part<QLineEdit>(view_, u"find_text"_s), step.key, step.modifiers);
    EXPECT_EQ(Part<QLabel>(view_, u"find_count"_s)->text(), step.count);
    EXPECT_EQ(cookies.currentItem(), step.item);
  }

  // Another tab, counted again: the request's text.
  Part<QTabWidget>(view_, u"tabs"_s)->setCurrentWidget(Part<QWidget>(view_, u"request_page"_s));
  EXPECT_EQ(Part<QLabel>(view_, u"find_count"_s)->text(), u"1 из 1"_s);
  EXPECT_EQ(Part<exchange::ByteView>(view_, u"request_text"_s)->SelectedText(), u"remixsid"_s);
  Part<QLineEdit>(view_, u"find_text"_s)->setText(u"нет такого"_s);
  EXPECT_EQ(Part<QLabel>(view_, u"find_count"_s)->text(), u"Не найдено"_s);
  EXPECT_EQ(heard(), u"Не найдено"_s);
  Part<QLineEdit>(view_, u"find_text"_s)->setText(u"%"_s);
  EXPECT_EQ(Part<QLabel>(view_, u"find_count"_s)->text(), u"1 из 12"_s);
  QTest::mouseClick(Part<QPushButton>(view_, u"find_previous"_s), Qt::LeftButton);
  EXPECT_EQ(Part<QLabel>(view_, u"find_count"_s)->text(), u"12 из 12"_s);

  QTest::keyClick(Part<QPushButton>(view_, u"find_previous"_s), Qt::Key_Escape);
  EXPECT_FALSE(Part<exchange::FindBar>(view_, u"find_bar"_s)->isVisible());
  EXPECT_EQ(window_escapes, 0);
  EXPECT_TRUE(Part<exchange::ByteView>(view_, u"request_text"_s)->hasFocus());
  QTest::keyClick(Part<exchange::ByteView>(view_, u"request_text"_s), Qt::Key_Escape);
  EXPECT_EQ(window_escapes, 1);
}

// Alt and a Cyrillic letter, to the widget with the focus, as the Russian layout types it.
void AltKey(char16_t letter) {
  const auto key = static_cast<Qt::Key>(QChar(letter).toUpper().unicode());
  for (const auto action : {QTest::Press, QTest::Release}) {
    QTest::sendKeyEvent(action, QApplication::focusWidget(), key, QString(QChar(letter)),
                        Qt::AltModifier);
  }
}

// Open, type, go on with the keys and the buttons' mnemonics, close, all by keyboard in the
// exchange window, from its hop list.
TEST(HopViewKeyboard, FindsByKeyboardAlone) {
  http::Journal journal;
  http::Hop hop = journal.Begin(journal.BeginCall(), "POST", "http://h/api.php");
  hop.request = PostHop().request;
  journal.End(std::move(hop));
  exchange::ExchangeWindow window(journal);
  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  exchange::HopView& view = *Part<exchange::HopView>(&window, u"hop_view"_s);
  Part<exchange::CallList>(&window, u"call_list"_s)->setFocus();
  QTest::keyClick(Part<exchange::CallList>(&window, u"call_list"_s), Qt::Key_F,
                  Qt::ControlModifier);
  ASSERT_TRUE(Part<QLineEdit>(&view, u"find_text"_s)->hasFocus());
  // Two in the Cookie line, three in the form.
  QTest::keyClicks(Part<QLineEdit>(&view, u"find_text"_s), u"="_s);
  EXPECT_EQ(Part<QLabel>(&view, u"find_count"_s)->text(), u"1 из 5"_s);
  QTest::keyClick(Part<QLineEdit>(&view, u"find_text"_s), Qt::Key_Return);
  EXPECT_EQ(Part<QLabel>(&view, u"find_count"_s)->text(), u"2 из 5"_s);
  // Alt+Д: previous; Alt+С: next, with the focus now on a button; F3 from there too.
  // A button's mnemonic clicks it a moment later, as the button shows itself pressed.
  const auto shows = [&](const QString& count) {
    return QTest::qWaitFor([&] { return Part<QLabel>(&view, u"find_count"_s)->text() == count; });
  };
  AltKey(u'Д');
  EXPECT_TRUE(shows(u"1 из 5"_s)) << Part<QLabel>(&view, u"find_count"_s)->text().toStdString();
  AltKey(u'С');
  EXPECT_TRUE(shows(u"2 из 5"_s)) << Part<QLabel>(&view, u"find_count"_s)->text().toStdString();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
  EXPECT_EQ(Part<QLabel>(&view, u"find_count"_s)->text(), u"3 из 5"_s);
  EXPECT_EQ(Part<exchange::ByteView>(&view, u"request_text"_s)->SelectedText(), u"="_s);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(Part<exchange::FindBar>(&view, u"find_bar"_s)->isVisible());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), Part<exchange::ByteView>(&view, u"request_text"_s));
}

TEST_F(HopViewTest, CopiesUrlAndBody) {
  QTest::mouseClick(Part<QPushButton>(view_, u"copy_url"_s), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"http://127.0.0.1:8080/api.php?q=%D0%AF"_s);
  // Exact where UTF-8: CR LF, the tab and the control byte as they are; the stray byte shows.
  QTest::mouseClick(Part<QPushButton>(view_, u"copy_body"_s), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"{\"a\":1}\r\nзначение\t\x01 \\xFF конец"_s);
  view_->Show(nullptr, nullptr);
  EXPECT_FALSE(Part<QPushButton>(view_, u"copy_url"_s)->isEnabled());
  EXPECT_FALSE(Part<QPushButton>(view_, u"copy_body"_s)->isEnabled());
  EXPECT_FALSE(Part<QPushButton>(view_, u"save_body"_s)->isEnabled());
}

std::string FileBytes(const QString& path) {
  std::ifstream file(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The body's bytes exactly, readable by the owner only (an answer may echo the session back);
// a cut body says so in the caption and saves what was kept, without the view's note.
TEST_F(HopViewTest, SavesTheBodysExactBytes) {
  QTemporaryDir dir;
  http::Hop cut = PostHop();
  cut.body = std::string(std::size_t{1} << 20, '\xFF');
  cut.body_size = cut.body.size() + 1;
  const struct {
    const http::Hop* hop;
    QString file, caption;
  } cases[] = {
      {&hop_, u"body.json"_s, u"Сохранить тело ответа"_s},
      {&cut, u"cut.bin"_s, u"Сохранить тело ответа (обрезано: только первые 1048576 байт)"_s}};
  for (const auto& c : cases) {
    view_->Show(c.hop, nullptr);
    const QString path = dir.filePath(c.file);
    QString caption;
    ModalScript script;
    script.Then(ChooseFile(path, &caption));
    script.Run(
        [&] { QTest::mouseClick(Part<QPushButton>(view_, u"save_body"_s), Qt::LeftButton); });
    EXPECT_EQ(script.Unused(), 0u);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(FileBytes(path), c.hop->body);
    EXPECT_EQ(QFile::permissions(path),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  }
}

}  // namespace
}  // namespace vkprobe::ui::test
