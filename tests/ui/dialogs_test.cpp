// The shared pieces of the user interface: the application title, the error box's full-stop
// rule and its entry from any handler, and the message dialog's reading of its text.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include "error.h"
#include "forms.h"
#include "modal_script.h"
#include "ui/app_title.h"
#include "ui/caption_room.h"
#include "ui/error_box.h"
#include "ui/message_dialog.h"
#include "ui/mnemonic_text.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(ApplicationTitleTest, FileNameUpToTheFirstDotRestInLowerCase) {
  const struct {
    QString path, title;
  } cases[] = {
      {u"/usr/bin/vkprobe"_s, u"vkprobe"_s},
      {u"/opt/Project1.EXE"_s, u"Project1"_s},
      {u"/opt/VKPROBE.tar.gz"_s, u"Vkprobe"_s},
      {u"/a.b/Tool"_s, u"Tool"_s},
      {u"/opt/.hidden"_s, u""_s},
      {u"/opt/ПРОБА"_s, u"Проба"_s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TitleFromExecutable(c.path), c.title) << c.path.toStdString();
}

TEST(ErrorBoxTest, FullStopAfterALastByteAboveTheDot) {
  const struct {
    std::string message, text;
  } cases[] = {
      {"", ""},
      {"Connection refused", "Connection refused."},
      {"Socket Error # 10061", "Socket Error # 10061."},
      {"Done.", "Done."},
      {"List index out of bounds (-1)", "List index out of bounds (-1)"},
      {"two lines\r\n", "two lines\r\n"},
      {"ends in a dash -", "ends in a dash -"},
      {"ends in a slash /", "ends in a slash /."},
      {"по-русски", "по-русски."},  // UTF-8 bytes are above 0x7F
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.text) << c.message;
}

// Clicks `button` twice and returns the texts of the two error boxes, each accepted in turn.
std::vector<QString> ErrorBoxesOfTwoClicks(QPushButton& button) {
  std::vector<QString> texts;
  ModalScript script;
  for (int i = 0; i < 2; ++i) {
    script.Then([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      texts.push_back(box->text());
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      box->accept();
    });
  }
  script.Run([&] {
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
  });
  return texts;
}

// An error thrown by any handler ends up in one box, and the event loop goes on.
TEST(ErrorBoxTest, ShownForAnErrorEscapingAHandler) {
  Forms forms(OfflineSettings());
  QPushButton& button = *forms.Main().Button2;
  QObject::disconnect(&button, &QPushButton::clicked, &forms.Main(), &TForm1::Button2Click);
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] {
    if (++clicks == 1) throw Error("Socket Error # 10061\r\nConnection refused");
    throw std::out_of_range("vector");
  });
  EXPECT_EQ(ErrorBoxesOfTwoClicks(button),
            (std::vector<QString>{u"Socket Error # 10061\r\nConnection refused."_s, u"vector."_s}));
}

// A NUL from a peer's status line neither cuts the text nor vanishes: it shows as U+2400, and
// the full-stop rule still looks at the last byte.
TEST(ErrorBoxTest, ANulIsShownAsASymbolAndTheTextGoesOn) {
  Forms forms(OfflineSettings());
  QPushButton& button = *forms.Main().Button2;
  QObject::disconnect(&button, &QPushButton::clicked, &forms.Main(), &TForm1::Button2Click);
  using namespace std::string_literals;
  const std::string messages[] = {
      "Invalid status line: HTTP/1.1 2\0"
      "00 OK"s,
      "ends in a NUL\0"s};
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { throw Error(messages[clicks++]); });
  EXPECT_EQ(ErrorBoxesOfTwoClicks(button),
            (std::vector<QString>{u"Invalid status line: HTTP/1.1 2\u240000 OK."_s,
                                  u"ends in a NUL\u2400"_s}));
}

TEST(MnemonicTest, AmpersandUnderlinesTheNextCharacterAndHides) {
  const QChar sep = QChar::LineSeparator;
  const struct {
    QString text, visible;
    std::vector<qsizetype> underlined;
  } cases[] = {
      {u"plain"_s, u"plain"_s, {}},
      {u"a&bc"_s, u"abc"_s, {1}},
      {u"a&&b"_s, u"a&b"_s, {}},
      {u"&&&x"_s, u"&x"_s, {1}},
      {u"text=a&b&c"_s, u"text=abc"_s, {6, 7}},
      {u"end&"_s, u"end"_s, {}},
      {u"a\r\nb\rc\nd\n\re"_s, QString(u"a%1b%1c%1d%1%1e"_s).arg(sep), {}},
      {u"tab\there"_s, u"tab\there"_s, {}},
  };
  for (const auto& c : cases) {
    const MnemonicText parsed = ParseMnemonics(c.text);
    EXPECT_EQ(parsed.visible, c.visible) << c.text.toStdString();
    EXPECT_EQ(parsed.underlined, c.underlined) << c.text.toStdString();
  }
}

// How the user closes the dialog: each way ends it.
TEST(MessageDialogTest, OneOkButtonAndEveryWayOutCloses) {
  const std::function<void(QWidget*)> ways[] = {
      [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); },
      [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); },
      [](QWidget* d) { d->close(); },
      [](QWidget* d) { QTest::mouseClick(Button(d, u"OK"_s), Qt::LeftButton); },
  };
  for (const auto& way : ways) {
    ModalScript script;
    script.Then([&](QWidget* dialog) {
      auto* message = qobject_cast<MessageDialog*>(dialog);
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(message->Text(), "api_id=270415\r\nsid=\r\n");
      EXPECT_EQ(message->windowTitle(), ApplicationTitle());
      const QList<QPushButton*> buttons = message->findChildren<QPushButton*>();
      ASSERT_EQ(buttons.size(), 1);
      EXPECT_EQ(buttons.front()->text(), u"OK"_s);
      EXPECT_TRUE(buttons.front()->isDefault());
      EXPECT_GE(message->width(), CaptionWidth(message->windowTitle()));
      const QRect screen = message->screen()->geometry();
      EXPECT_LE((message->frameGeometry().center() - screen.center()).manhattanLength(), 2);
      way(dialog);
    });
    script.Run([] { ShowMessage("api_id=270415\r\nsid=\r\n"); });
    EXPECT_EQ(script.Unused(), 0u);
    EXPECT_EQ(script.Extra(), 0);
  }
}

// A long text wraps at half the screen's width; a short one keeps its own width.
TEST(MessageDialogTest, WrapsAtHalfTheScreenWidth) {
  int long_width = 0;
  int short_width = 0;
  ModalScript script;
  script.Then([&](QWidget* d) {
    long_width = d->width();
    d->close();
  });
  script.Then([&](QWidget* d) {
    short_width = d->width();
    d->close();
  });
  script.Run([] {
    ShowMessage(std::string(40, 'w') + " " + std::string(400, 'x'));
    ShowMessage("sid=");
  });
  const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
  EXPECT_GT(long_width, half * 3 / 4);
  EXPECT_LE(long_width, half + 40);  // the text plus the dialog's margins
  EXPECT_LT(short_width, long_width);
}

}  // namespace
}  // namespace vkprobe::ui::test
