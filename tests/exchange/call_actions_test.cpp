// The exchange window's actions on a call, on real widgets against the scripted peer:
// "Повторить" puts the same bytes on the wire as a new call, "В список параметров" puts the
// call's own lines in the main window's list, from where the send button posts them as before,
// and the copied vkprobe-call command, run by bash, posts the same form for random lines. Each
// is disabled, saying why, for a call that is no signed API post.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "exchange/call_list.h"
#include "forms.h"
#include "modal_script.h"
#include "run_process.h"
#include "scripted_peer.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using vkprobe::test::OkAnswer;

constexpr char kSecret[] = "Wd3Kp8Zr1N";
constexpr char kSession[] = "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9";

std::string BodyOf(const std::string& request) {
  return request.substr(request.find("\r\n\r\n") + 4);
}

class CallActionsTest : public ::testing::Test {
 protected:
  CallActionsTest() {
    peer_.Script(OkAnswer("<script>var vk = {id: 5550123, lang: 0};</script>"));
    form_.LoginSessionCaptured(kSession, true);
    form_.ShowExchange();
    std::filesystem::create_directories(home_);
  }
  ~CallActionsTest() override { std::filesystem::remove_all(home_); }

  // Puts `lines` in the list, presses the send button and closes the dialog of sorted lines.
  void Send(const std::vector<std::string>& lines) {
    form_.ListBox1->clear();
    for (const std::string& line : lines) form_.ListBox1->Add(line);
    peer_.Script(OkAnswer("{\"response\":1}"));
    ModalScript script;
    script.Then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    script.Run([&] { QTest::mouseClick(form_.Button2, Qt::LeftButton); });
    EXPECT_EQ(script.Unused(), 0u);
  }

  exchange::CallList& List() { return *Window().findChild<exchange::CallList*>(); }
  const QAbstractItemModel& Rows() { return *List().model(); }
  QWidget& Window() { return form_.Exchange(); }
  QPushButton* Action(const char* name) {
    return Window().findChild<QPushButton*>(QString::fromLatin1(name));
  }
  QString SignatureShown() {
    for (auto* view : Window().findChildren<QPlainTextEdit*>()) {
      if (view->accessibleName() == u"Подпись запроса"_s) return view->toPlainText();
    }
    return u"(none)"_s;
  }
  void Select(int row) { List().setCurrentIndex(Rows().index(row, 0)); }

  vkprobe::test::ScriptedPeer peer_;
  Forms forms_{{"270415", kSecret, peer_.Url(""), peer_.Url("/api.php")}};
  TForm1& form_ = forms_.Main();
  const std::filesystem::path home_ =
      std::filesystem::temp_directory_path() / ("call-actions-" + std::to_string(getpid()));
};

TEST_F(CallActionsTest, OnlyASignedApiPostCanBeRepeatedOrEdited) {
  Send({"method=getProfiles"});
  for (const char* name : {"resend", "to_param_list", "copy_vkprobe_call"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(Action(name), nullptr);
    Select(1);
    EXPECT_TRUE(Action(name)->isEnabled());
    // The home page read, the row of its hop too.
    Select(0);
    EXPECT_FALSE(Action(name)->isEnabled());
    EXPECT_EQ(Action(name)->toolTip(), u"Не вызов API, подписанный в этом сеансе"_s);
    List().setCurrentIndex(Rows().index(0, 0, Rows().index(0, 0)));
    EXPECT_FALSE(Action(name)->isEnabled());
    List().clearSelection();
    List().setCurrentIndex({});
    EXPECT_FALSE(Action(name)->isEnabled());
    EXPECT_EQ(Action(name)->toolTip(), u"Нет выбранного вызова"_s);
  }
}

TEST_F(CallActionsTest, RepeatSendsTheSameBytesAsANewCallWithTheSameSignature) {
  Send({"method=wall.post", "message=привет, мир", "text=a&b=c"});
  ASSERT_EQ(Rows().rowCount(), 2);
  const QString memo = form_.Memo1->toPlainText();
  for (int i = 0; i < 2; ++i) {
    Select(1);
    peer_.Script(OkAnswer("{\"response\":" + std::to_string(i + 2) + "}"));
    QTest::mouseClick(Action("resend"), Qt::LeftButton);
  }
  ASSERT_EQ(peer_.Requests().size(), 4u);
  EXPECT_EQ(peer_.Request(2), peer_.Request(1));
  EXPECT_EQ(peer_.Request(3), peer_.Request(1));

  // Each a call of its own with its answer and the same signature, the row the user chose
  // kept; the answer box keeps the call the user sent.
  ASSERT_EQ(Rows().rowCount(), 4);
  EXPECT_EQ(List().currentIndex(), Rows().index(1, 0));
  EXPECT_EQ(Rows().index(3, exchange::kMethod).data(), u"wall.post"_s);
  Select(3);
  const QString resent = SignatureShown();
  Select(1);
  EXPECT_EQ(SignatureShown(), resent);
  EXPECT_TRUE(resent.contains(u"sig:"_s));
  EXPECT_EQ(form_.Memo1->toPlainText(), memo);
}

TEST_F(CallActionsTest, TheCallsOwnLinesGoToTheListAndAreSentAsBefore) {
  const std::vector<std::string> lines = {"uids=1,2", "method=getProfiles", "fields=photo big"};
  Send(lines);
  form_.ListBox1->clear();
  form_.ListBox1->Add("left over");
  Select(1);
  QTest::mouseClick(Action("to_param_list"), Qt::LeftButton);
  // In signing order, without the three the send step adds.
  EXPECT_EQ(form_.ListBox1->Items(),
            (std::vector<std::string>{"fields=photo big", "method=getProfiles", "uids=1,2"}));
  Send(form_.ListBox1->Items());
  ASSERT_EQ(peer_.Requests().size(), 3u);
  EXPECT_EQ(peer_.Request(2), peer_.Request(1));
}

// Random lines full of shell syntax, line breaks, control bytes and non-ASCII text: bash runs
// the copied command, which posts the same form as the window did.
TEST_F(CallActionsTest, TheCopiedCommandRunByBashPostsTheSameForm) {
  static const std::vector<std::string> kPieces = {
      "a",    "7",    "=",   "&", "'", "\"", "\\",   "$HOME", "$(false)", "`",
      "!",    "*",    ";",   "|", "#", "~",  " ",    "\t",    "\n",       "\r",
      "\x01", "\x7f", "%20", "ж", "ё", "😀",  "\xff", "-",     "--"};
  std::mt19937 random(29);
  auto piece = [&] {
    return kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
  };
  const std::filesystem::path call_dir = std::filesystem::path(VKPROBE_CALL_PATH).parent_path();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    std::vector<std::string> lines = {"method=wall.post"};
    for (int n = 0; n < 3; ++n) {
      std::string line = "k" + std::to_string(n) + "=";
      for (int k = 0; k < 6; ++k) line += piece();
      lines.push_back(line);
    }
    lines.push_back(piece() + piece());
    Send(lines);
    const std::size_t sent = peer_.Requests().size();
    Select(Rows().rowCount() - 1);
    QTest::mouseClick(Action("copy_vkprobe_call"), Qt::LeftButton);
    const QString command = QGuiApplication::clipboard()->text();
    EXPECT_FALSE(command.contains(QString::fromLatin1(kSecret)));
    ASSERT_TRUE(command.startsWith(u"vkprobe-call "_s));

    // The settings as a user has them, here in their variables.
    peer_.Script(OkAnswer("{\"response\":1}"));
    const vkprobe::test::ProcessResult bash =
        vkprobe::test::RunProcess({"bash", "--norc", "--noprofile", "-c", command.toStdString()},
                                  {{"PATH", call_dir.string() + ":/usr/bin:/bin"},
                                   {"HOME", home_.string()},
                                   {"XDG_CONFIG_HOME", (home_ / "no-config").string()},
                                   {"VKPROBE_APP_SECRET", kSecret},
                                   {"VKPROBE_SITE_ROOT", peer_.Url("")},
                                   {"VKPROBE_API_ENDPOINT", peer_.Url("/api.php")}});
    EXPECT_EQ(bash.status, 0) << bash.err;
    ASSERT_TRUE(peer_.WaitForRequests(sent + 1));
    EXPECT_EQ(BodyOf(peer_.Request(sent)), BodyOf(peer_.Request(sent - 1)));
  }
}

}  // namespace
}  // namespace vkprobe::ui::test
