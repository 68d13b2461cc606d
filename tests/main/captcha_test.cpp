// The captcha round trip on real widgets against the scripted peer: error 14 in Memo1, the
// dialog with the image fetched with the session's cookie line, the code typed on the keyboard,
// and the same lines sent again with the captcha's two; Cancel leaves the error; an image that
// cannot be shown, or is past 1 MiB, says so in the dialog.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "forms.h"
#include "modal_script.h"
#include "scripted_peer.h"
#include "ui/message_dialog.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using vkprobe::test::OkAnswer;

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::string Png(int width, int height) {
  QImage image(width, height, QImage::Format_Grayscale8);
  image.fill(0x80);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

QString Name(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->text(QAccessible::Name) : u"<none>"_s;
}

class CaptchaTest : public ::testing::Test {
 protected:
  std::string Error14(const std::string& sid) const {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<error>\n <error_code>14</error_code>\n"
           " <error_msg>Captcha needed</error_msg>\n <captcha_sid>" +
           sid + "</captcha_sid>\n <captcha_img>" + peer_.Url("/captcha.php?sid=" + sid) +
           "</captcha_img>\n</error>\n";
  }

  // Presses the send button; the box of signed lines is closed with Enter, its text kept in
  // `lines`, and the captcha dialog goes to `captcha`.
  void Send(std::vector<std::string>& lines, const std::function<void(QWidget*)>& captcha,
            int sends = 1) {
    ModalScript script;
    const auto lines_box = [&](QWidget* dialog) {
      auto* message = qobject_cast<MessageDialog*>(dialog);
      ASSERT_NE(message, nullptr);
      lines.push_back(message->Text());
      QTest::keyClick(dialog, Qt::Key_Return);
    };
    script.Then(lines_box).Then(captcha);
    for (int i = 1; i < sends; ++i) script.Then(lines_box);
    script.Run([&] { QTest::mouseClick(form_.Button2, Qt::LeftButton); });
    EXPECT_EQ(script.Unused(), 0u);
    EXPECT_EQ(script.Extra(), 0);
  }

  vkprobe::test::ScriptedPeer peer_;
  Forms forms_{{"270415", "T3stS3cr3t", peer_.Url(""), peer_.Url("/api.php")}};
  TForm1& form_ = forms_.Main();
};

TEST_F(CaptchaTest, TheCodeTypedSendsTheSameLinesWithTheCaptchas) {
  form_.ListBox1->Add("method=wall.post");
  form_.ListBox1->Add("message=привет");
  const std::string image = Png(60, 20);
  peer_.Script(OkAnswer(Error14("58")));
  peer_.Script(OkAnswer(image, "Content-Type: image/png\r\n"));
  peer_.Script(OkAnswer(R"({"response":{"post_id":1}})"));
  std::vector<std::string> lines;
  Send(
      lines,
      [&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Введите код с картинки"_s);
        EXPECT_EQ(form_.Memo1->toPlainText().toStdString(), Error14("58"));
        const QRect screen = dialog->screen()->geometry();
        EXPECT_LE((dialog->frameGeometry().center() - screen.center()).manhattanLength(), 2);
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        QLabel* picture = nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
          if (!label->pixmap().isNull()) picture = label;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixmap().size(), QSize(60, 20));
        EXPECT_EQ(Name(picture), u"Картинка с кодом"_s);
        QLineEdit* field = Field(dialog);
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(Name(field), u"Код с картинки"_s);
        EXPECT_EQ(Name(Button(dialog, u"OK"_s)), u"OK"_s);
        EXPECT_EQ(Name(Button(dialog, u"Cancel"_s)), u"Cancel"_s);
        QTest::keyClicks(QApplication::focusWidget(), u"4821"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      },
      2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1],
            "api_id=270415\r\ncaptcha_key=4821\r\ncaptcha_sid=58\r\n"
            "message=привет\r\nmethod=wall.post\r\nsid=\r\n");
  ASSERT_EQ(peer_.Requests().size(), 3u);
  EXPECT_TRUE(peer_.Request(1).starts_with("GET /captcha.php?sid=58 HTTP/1.1\r\n"));
  EXPECT_NE(peer_.Request(1).find("\r\nCookie: remixchk=5;remixlang=0;remixsid=\r\n"),
            std::string::npos);
  EXPECT_EQ(form_.Memo1->toPlainText(), uR"({"response":{"post_id":1}})"_s);
  EXPECT_EQ(form_.ListBox1->Items(),
            (std::vector<std::string>{"method=wall.post", "message=привет"}));
}

TEST_F(CaptchaTest, CancelLeavesTheErrorInMemo1) {
  form_.ListBox1->Add("method=wall.post");
  peer_.Script(OkAnswer(Error14("7")));
  peer_.Script(OkAnswer(Png(10, 10)));
  std::vector<std::string> lines;
  Send(lines, [](QWidget* dialog) {
    QTest::keyClicks(QApplication::focusWidget(), u"1"_s);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(peer_.Requests().size(), 2u);
  EXPECT_EQ(form_.Memo1->toPlainText().toStdString(), Error14("7"));
}

// The image at 1 MiB is shown, one byte past it is not fetched whole; what is no image and an
// error without an image's address say so.
TEST_F(CaptchaTest, AnImageThatCannotBeShownSaysWhy) {
  form_.ListBox1->Add("method=wall.post");
  const std::string png = Png(30, 10);
  const struct {
    const char* what;
    std::optional<std::string> image;  // none: the answer names no image
    QString line;                      // empty: the image is shown
  } cases[] = {
      {"1 MiB", png + std::string(kMiB - png.size(), '\0'), u""_s},
      {"1 MiB and a byte", png + std::string(kMiB + 1 - png.size(), '\0'),
       u"Картинка не загрузилась: the captcha image is over 1048576 bytes"_s},
      {"no image", std::string("GIF89a?"), u"Картинку не удалось прочесть"_s},
      {"no address", std::nullopt, u"Картинка не загрузилась: в ответе нет её адреса"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error = Error14("9");
    if (c.image) {
      peer_.Script(OkAnswer(error));
      peer_.Script(OkAnswer(*c.image));
    } else {
      error.replace(error.find(" <captcha_img>"),
                    error.find("</captcha_img>\n") + 15 - error.find(" <captcha_img>"), "");
      peer_.Script(OkAnswer(error));
    }
    std::vector<std::string> lines;
    Send(lines, [&](QWidget* dialog) {
      QLabel* picture = nullptr;
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (Name(label) == u"Картинка с кодом"_s) picture = label;
      }
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->text(), c.line);
      EXPECT_EQ(picture->pixmap().isNull(), !c.line.isEmpty());
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
  }
}

}  // namespace
}  // namespace vkprobe::ui::test
