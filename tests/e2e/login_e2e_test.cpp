// The whole tool against vkprobe-sandbox, with the real windows and the real browser engine on
// the display the test runs on (tests/e2e/on_display): see the login page drawn, log in inside the
// page, capture the session, look up the user id, send a signed request and read its answer.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "login/Unit2.h"
#include "main/Unit1.h"
#include "main/startup.h"
#include "sandbox_process.h"
#include "window_steps.h"

namespace vkprobe::e2e {
namespace {

// Text of Label2 while no session has been captured. The two sentences are joined by a carriage
// return, not a line feed, and the tests compare the whole string.
constexpr char kSignedOut[] = "Вход не выполнен.\rВход не выполнен.";

class LoginE2e : public ::testing::Test {
 protected:
  // The order matters: the sandbox picks its port when it starts, and the forms are created with
  // the site root and API address built from that port.
  void Start(const QStringList& sandbox_switches = {}) {
    sandbox_ = std::make_unique<SandboxProcess>(sandbox_switches);
    const std::string site_root = sandbox_->SiteRoot().toStdString();
    form1_ = app::CreateForms({kAppId, kSecret, site_root, site_root + "/api.php"});
    form1_->show();
  }

  // Undoes Start() in reverse, so the windows and the page in them are gone before the server they
  // talk to is killed.
  void TearDown() override {
    form1_.reset();
    sandbox_.reset();
  }

  // Polls instead of looking once, because the sandbox is another process and its log lines arrive
  // some time after the action that caused them.
  bool SandboxLogged(const QString& line) {
    return WaitFor([&] { return sandbox_->Log().contains(line); });
  }

  std::unique_ptr<SandboxProcess> sandbox_;
  std::unique_ptr<TForm1> form1_;
};

// A captured login in Label2: the test account's id, a line feed, then a session id of exactly 64
// lowercase hex digits.
const QRegularExpression kLoggedIn(QStringLiteral("^1234567\n[0-9a-f]{64}$"));

TEST_F(LoginE2e, LogsInLooksUpTheUserAndSendsASignedRequest) {
  Start();
  OpenLoginPage();
  EXPECT_TRUE(PagePainted()) << "the login page was not drawn";
  SubmitLogin(kPassword);
  ASSERT_TRUE(WaitFor([] { return kLoggedIn.match(Form1->Label2->text()).hasMatch(); }))
      << Form1->Label2->text().toStdString();
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(UserId, kUserId);
  EXPECT_TRUE(SandboxLogged("GET / 200 home page of the live session"));
  const std::string session_id = Form1->Label2->text().section('\n', 1).toStdString();

  AddParameter("method=getProfiles");
  AddParameter("fields=first_name+last_name&sex");
  auto shown = std::make_shared<std::string>();
  CloseNextMessage(shown);
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);

  EXPECT_EQ(*shown,
            "api_id=270415\r\nfields=first_name+last_name&sex\r\nmethod=getProfiles\r\nsid=" +
                session_id + "\r\n");
  EXPECT_TRUE(SandboxLogged("POST /api.php 200 getProfiles answered"))
      << sandbox_->Log().toStdString();
  EXPECT_EQ(
      Form1->Memo1->toPlainText(),
      QString::fromUtf8("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<response list=\"true\">\n"
                        " <user>\n  <uid>1234567</uid>\n  <first_name>Иван</first_name>\n"
                        "  <last_name>Петров</last_name>\n </user>\n</response>\n"));
}

TEST_F(LoginE2e, AWrongPasswordLeavesTheFormAndChangesNothing) {
  Start();
  LogIn("wrong");
  ASSERT_TRUE(SandboxLogged("POST /login.php 200 wrong credentials"));
  // The log line only proves that the server answered. The error element together with a complete
  // document shows that the answer has also been loaded into the page.
  ASSERT_TRUE(WaitFor([] {
    return RunInPage(
               "document.getElementById('error') !== null && "
               "document.readyState === 'complete'")
        .toBool();
  }));
  QTest::qWait(500);  // the finished load's notification, should it do anything
  EXPECT_TRUE(Form2->isVisible());
  EXPECT_EQ(Form1->Label2->text(), kSignedOut);
  EXPECT_EQ(UserId, "");
  // The space after the slash limits the match to the home page; "GET /login.php" would not
  // contain it.
  EXPECT_FALSE(sandbox_->Log().contains("GET / "));
}

TEST_F(LoginE2e, ATooShortSessionIdIsAFailedLogin) {
  Start({"--short-session"});
  auto shown = std::make_shared<std::string>();
  CloseNextMessage(shown);
  LogIn(kPassword);
  ASSERT_TRUE(WaitFor([&] { return !shown->empty(); }));
  EXPECT_EQ(*shown,
            "Авторизация не удалась, запустите internet explorer и выполните вход вконтакте");
  EXPECT_TRUE(WaitFor([] { return !Form2->isVisible(); }));
  EXPECT_EQ(Form1->Label2->text(), kSignedOut);
  EXPECT_EQ(UserId, "");
}

TEST_F(LoginE2e, ClosingTheWindowBeforeTheSuccessPageEndsStillCaptures) {
  // Holds the success page back for two seconds so that the window can be closed while it is still
  // loading. The check on the log below confirms that the close really came first.
  Start({"--success-delay-ms", "2000"});
  LogIn(kPassword);
  Form2->close();
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_FALSE(sandbox_->Log().contains("login success")) << "the page was already complete";
  EXPECT_TRUE(WaitFor([] { return kLoggedIn.match(Form1->Label2->text()).hasMatch(); }));
  EXPECT_EQ(UserId, kUserId);
}

}  // namespace
}  // namespace vkprobe::e2e
