// The send button on the wire: the scripted peer records what goes out and plays the answer;
// the dialog and the answer box show what the user sees. Also the user id lookup.
#include <gtest/gtest.h>
#include <QTest>

#include "error.h"
#include "forms.h"
#include "login/Unit2.h"
#include "md5_oracle.h"
#include "modal_script.h"
#include "scripted_peer.h"
#include "ui/memo.h"
#include "ui/message_dialog.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using vkprobe::test::Md5Hex;
using vkprobe::test::OkAnswer;

// Plays the part of a user at the main form while a scripted local peer answers: a test queues an
// answer, has Send press Button2 and deal with the dialogs, then compares the bytes the peer
// recorded and the text left in Memo1. Send runs one press from click to closed dialogs, and Head
// spells out the request head that the posted body is appended to. Expected signatures are built
// with Md5Hex from text written out in the test, apart from the code that signs. UserId lives
// outside the fixture and goes into the digest, so a test that presses the button depends on its
// value.
constexpr char kSecret[] = "T3stS3cr3t";

class SendTest : public ::testing::Test {
 protected:
  // Presses the send button, reads the dialog's text and closes it with Enter; further dialogs
  // (the error box) go to `then`.
  std::string Send(const std::function<void(QWidget*)>& then = nullptr) {
    std::string shown;
    ModalScript script;
    // The key press comes after the checks and runs even when the cast fails: a modal dialog left
    // open would keep the click from returning. For the same reason the check is an EXPECT, since
    // an ASSERT would leave the lambda early.
    script.Then([&](QWidget* dialog) {
      auto* message = qobject_cast<MessageDialog*>(dialog);
      EXPECT_NE(message, nullptr);
      if (message) shown = message->Text();
      QTest::keyClick(dialog, Qt::Key_Return);
    });
    if (then) script.Then(then);
    // The click is delivered synchronously and a modal dialog runs its own event loop inside it,
    // so the replies must be scripted before the press.
    script.Run([&] { QTest::mouseClick(form_.Button2, Qt::LeftButton); });
    EXPECT_EQ(script.Unused(), 0u);
    EXPECT_EQ(script.Extra(), 0);
    return shown;
  }

  // The result is compared byte for byte, so header order and spelling count. Just the length and
  // the port vary, and the empty "remixsid=" fits a form that never logged in.
  std::string Head(size_t content_length) const {
    return "POST /api.php HTTP/1.0\r\nConnection: keep-alive\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(content_length) +
           "\r\nCookie: remixchk=5;remixlang=0;remixsid=\r\nHost: 127.0.0.1:" +
           std::to_string(peer_.Port()) +
           "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n"
           "User-Agent: Mozilla/5.0 (Windows NT 6.1; rv:17.0) Gecko/20100101 Firefox/17.0\r\n\r\n";
  }

  // Members are built in this order: the settings given to forms_ call peer_.Url, so the peer must
  // exist first, and form_ refers into forms_.
  vkprobe::test::ScriptedPeer peer_;
  Forms forms_{{"270415", kSecret, peer_.Url(""), peer_.Url("/api.php")}};
  TForm1& form_ = forms_.Main();
};

// Without a login the request still goes out: "sid=" and a cookie line ending in "remixsid=".
TEST_F(SendTest, SortedLinesShownThenSignedAndPosted) {
  UserId = "12345";
  // Typed out of order, with a duplicate and an "&", so that sorting, kept duplicates and encoding
  // each leave a mark in the request.
  for (const char* line : {"uids=1", "method=getProfiles", "text=a&b", "uids=1"}) {
    form_.ListBox1->Add(line);
  }
  peer_.Script(OkAnswer(R"({"response":[{"uid":1,"first_name":"Павел"}]})"));

  EXPECT_EQ(Send(),
            "api_id=270415\r\nmethod=getProfiles\r\nsid=\r\ntext=a&b\r\nuids=1\r\nuids=1\r\n");

  // The digest takes "text=a&b" as typed, while the body below carries "text=a%26b": signing comes
  // before encoding. The user id leads the digest but is not posted.
  const std::string sig = Md5Hex(std::string("12345") + "api_id=270415" + "method=getProfiles" +
                                 "sid=" + "text=a&b" + "uids=1" + "uids=1" + kSecret);
  const std::string body =
      "api_id=270415&method=getProfiles&sid=&text=a%26b&uids=1&uids=1&sig=" + sig;
  // An ASSERT, because reading request 0 makes no sense when none arrived.
  ASSERT_EQ(peer_.Requests().size(), 1u);
  EXPECT_EQ(peer_.Request(0), Head(body.size()) + body);
  EXPECT_EQ(form_.Memo1->toPlainText(), u"{\"response\":[{\"uid\":1,\"first_name\":\"Павел\"}]}"_s);
  // Sorting must work on a copy: the list keeps the typed order, without the api_id and sid lines.
  EXPECT_EQ(form_.ListBox1->Items(),
            (std::vector<std::string>{"uids=1", "method=getProfiles", "text=a&b", "uids=1"}));
}

TEST_F(SendTest, AnswerAsTheBoxShowsIt) {
  // An undecodable byte or a cut-short sequence turns into one U+FFFD, and CR LF counts as a
  // single break. The NUL row passes its length, 5, because a plain literal would end at the NUL
  // before the test began.
  const struct {
    const char* name;
    std::string answer;
    QString shown;
  } cases[] = {
      {"cyrillic", "Привет, мир", u"Привет, мир"_s},
      {"emoji", "smile \xF0\x9F\x98\x80!", u"smile 😀!"_s},
      {"invalid byte",
       "a\xFF"
       "b",
       u"a\uFFFDb"_s},
      {"cut-short sequence", "end \xD0", u"end \uFFFD"_s},
      {"byte-order mark kept", "\xEF\xBB\xBF{}", u"\uFEFF{}"_s},
      {"every line break", "a\nb\rc\r\nd", u"a\nb\nc\nd"_s},
      {"nothing after NUL", std::string("ab\0cd", 5), u"ab"_s},
      {"empty answer", "", u""_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A text that no row expects, so a row passes just when its own answer was written.
    form_.Memo1->setPlainText(u"before"_s);
    peer_.Script(OkAnswer(c.answer));
    Send();
    EXPECT_EQ(form_.Memo1->toPlainText(), c.shown);
  }
  EXPECT_EQ(MemoText(*form_.Memo1), "");
}

TEST_F(SendTest, TheSameAnswerAgainLeavesTheBoxUntouched) {
  const std::string answer = "line one\nline two";
  peer_.Script(OkAnswer(answer));
  Send();
  EXPECT_EQ(MemoText(*form_.Memo1), "line one\r\nline two");
  // textCursor returns a copy, so the moved caret has to be set back on the box.
  QTextCursor caret = form_.Memo1->textCursor();
  caret.setPosition(5);
  form_.Memo1->setTextCursor(caret);

  // Differs from the first answer in its line break alone, so the box would show the same text.
  // Caret position 5 survives because the text is not set again; the next answer does differ and
  // sends the caret to 0.
  peer_.Script(OkAnswer("line one\r\nline two"));
  Send();
  EXPECT_EQ(form_.Memo1->textCursor().position(), 5);

  peer_.Script(OkAnswer("line one\r\nline 2"));
  Send();
  EXPECT_EQ(form_.Memo1->toPlainText(), u"line one\nline 2"_s);
  EXPECT_EQ(form_.Memo1->textCursor().position(), 0);
}

TEST_F(SendTest, AnErrorStatusGoesToTheErrorBoxAndKeepsTheBox) {
  form_.Memo1->setPlainText(u"last answer"_s);
  peer_.Script("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops");
  QString error;
  // The sorted lines are still shown first; the error box is the second dialog.
  Send(AcceptMessageBox(&error));
  EXPECT_EQ(error, u"HTTP/1.1 500 Internal Server Error."_s);
  EXPECT_EQ(form_.Memo1->toPlainText(), u"last answer"_s);
  EXPECT_EQ(peer_.Requests().size(), 1u);
}

TEST_F(SendTest, TwoSendsPostTwoWholeRequests) {
  form_.ListBox1->Add("method=a");
  peer_.Script(OkAnswer("first"));
  Send();
  // The list still holds "method=a", so the second request must carry both lines, and its digest
  // must start afresh.
  form_.ListBox1->Add("x=1");
  peer_.Script(OkAnswer("second"));
  Send();

  ASSERT_EQ(peer_.Requests().size(), 2u);
  const std::string first = "api_id=270415&method=a&sid=&sig=" +
                            Md5Hex(std::string("api_id=270415method=asid=") + kSecret);
  const std::string second = "api_id=270415&method=a&sid=&x=1&sig=" +
                             Md5Hex(std::string("api_id=270415method=asid=x=1") + kSecret);
  EXPECT_EQ(peer_.Request(0), Head(first.size()) + first);
  EXPECT_EQ(peer_.Request(1), Head(second.size()) + second);
  EXPECT_EQ(form_.Memo1->toPlainText(), u"second"_s);
  // The handler closed the connection after each answer.
  EXPECT_EQ(peer_.Connections(), 2);
}

TEST_F(SendTest, UserIdLookupFetchesTheHomePage) {
  peer_.Script(OkAnswer("<script>var vk = {id: 1234567, lang: 0};</script>"));
  form_.ReadUserId();
  EXPECT_EQ(UserId, "1234567");
  EXPECT_EQ(form_.Label2->text(), u"1234567\n"_s);
  EXPECT_EQ(peer_.Request(0),
            "GET / HTTP/1.1\r\nCookie: remixchk=5;remixlang=0;remixsid=\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(peer_.Port()) +
                "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n"
                "User-Agent: Mozilla/5.0 (Windows NT 6.1; rv:17.0) Gecko/20100101 "
                "Firefox/17.0\r\n\r\n");

  // A failed page request leaves the user id and the label as they were.
  peer_.Script("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  // Unlike the label a successful lookup writes, so a label written by mistake would show.
  form_.Label2->setText(u"\nsession"_s);
  EXPECT_THROW(form_.ReadUserId(), Error);
  EXPECT_EQ(UserId, "1234567");
  EXPECT_EQ(form_.Label2->text(), u"\nsession"_s);
}

}  // namespace
}  // namespace vkprobe::ui::test
