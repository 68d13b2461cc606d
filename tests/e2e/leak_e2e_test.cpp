// No secret and no session leak, end to end. A whole login and several signed calls run against
// vkprobe-sandbox through a recording relay, with the program's standard output and error
// captured; then every byte on the wire, every printed line, the sandbox's log and every
// widget's text are searched for the application secret and the session id. And a redirect to
// another host carries no cookie of the first host: neither the caller's session line nor one
// the first host stored. And a secret given in the environment is gone from it once start-up
// has read it: the browser's child processes do not inherit it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "main/Unit1.h"
#include "main/startup.h"
#include "output_capture.h"
#include "recording_relay.h"
#include "sandbox_process.h"
#include "scripted_peer.h"
#include "ui/message_dialog.h"
#include "window_steps.h"

namespace vkprobe::e2e {
namespace {

constexpr size_t kSecretLength = 10;
constexpr char kCaptureCheck[] = "output capture check\n";

// Made for this run, so that no fixed text of the tests or of the sandbox can match it by chance.
std::string MadeUpSecret() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 generator(seed());
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  std::string secret(kSecretLength, ' ');
  for (char& c : secret) c = kAlphabet[pick(generator)];
  return secret;
}

// Every text the open windows show or hold: titles, tips, labels, fields, text boxes, list
// items, buttons, and the message dialog's text (which it draws itself).
QStringList WidgetTexts() {
  QStringList texts;
  for (QWidget* widget : QApplication::allWidgets()) {
    texts << widget->windowTitle() << widget->toolTip() << widget->statusTip()
          << widget->whatsThis() << widget->accessibleName() << widget->accessibleDescription();
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      texts << field->text() << field->placeholderText();
    }
    if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) texts << box->toPlainText();
    if (auto* box = qobject_cast<QTextEdit*>(widget)) texts << box->toPlainText();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
      for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text() << list->item(i)->toolTip();
      }
    }
    if (auto* message = qobject_cast<ui::MessageDialog*>(widget)) {
      texts << QString::fromStdString(message->Text());
    }
  }
  return texts;
}

// The lines of `text` holding `needle`, to show where a leak is.
std::string LinesWith(const std::string& text, const std::string& needle) {
  std::string found;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find(needle) != std::string::npos) found += line + "\n";
    start = end + 1;
  }
  return found;
}

int Count(const std::string& text, const QRegularExpression& pattern) {
  int count = 0;
  for (auto it = pattern.globalMatch(QString::fromStdString(text)); it.hasNext(); it.next()) {
    ++count;
  }
  return count;
}

// Selects the list's first line and deletes it with Button4.
void DeleteFirstLine() {
  QListWidget* list = Form1->ListBox1;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  QTest::mouseClick(Form1->Button4, Qt::LeftButton);
}

struct Call {
  const char* method;
  const char* answer;
};

const Call kCalls[] = {
    {"getProfiles",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<response list=\"true\">\n <user>\n"
     "  <uid>1234567</uid>\n  <first_name>Иван</first_name>\n  <last_name>Петров</last_name>\n"
     " </user>\n</response>\n"},
    {"friends.get",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<response list=\"true\">\n <uid>1045</uid>\n"
     " <uid>20371</uid>\n <uid>333148</uid>\n</response>\n"},
    {"getUserSettings", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<response>15</response>\n"},
};

TEST(LeakE2e, NeitherTheSecretNorTheSessionIdShowsAnywhere) {
  const std::string secret = MadeUpSecret();
  SandboxProcess sandbox({}, QString::fromStdString(secret));
  RecordingRelay relay(sandbox.Port());
  QStringList texts;
  QString label2;
  std::string printed;
  {
    OutputCapture capture;
    std::fputs(kCaptureCheck, stderr);
    auto form1 = app::CreateForms({kAppId, secret, relay.Url(), relay.Url() + "/api.php"});
    form1->show();
    UserId.clear();
    ASSERT_NO_FATAL_FAILURE(LogIn(kPassword));
    ASSERT_TRUE(WaitFor([] { return UserId == kUserId; })) << "no login";
    for (const Call& call : kCalls) {
      AddParameter(QStringLiteral("method=") + call.method);
      OnNextModal([&texts](QWidget* dialog) {
        texts += WidgetTexts();
        QTest::keyClick(dialog, Qt::Key_Return);
      });
      QTest::mouseClick(Form1->Button2, Qt::LeftButton);
      EXPECT_EQ(Form1->Memo1->toPlainText(), QString::fromUtf8(call.answer));
      EXPECT_TRUE(WaitFor([&] {
        return sandbox.Log().contains(
            QStringLiteral("POST /api.php 200 %1 answered").arg(call.method));
      })) << call.method;
      DeleteFirstLine();
      EXPECT_EQ(Form1->ListBox1->count(), 0);
    }
    texts += WidgetTexts();
    label2 = Form1->Label2->text();
    form1.reset();
    printed = capture.Finish();
  }
  const std::string to_sandbox = relay.ToTarget();
  const std::string from_sandbox = relay.FromTarget();
  const std::string sandbox_log = sandbox.Log().toStdString();

  // What the searches below look at is what they should: the browser's and the program's
  // traffic, three signed calls, the printed output, the labels.
  EXPECT_NE(to_sandbox.find("pass=parol-123"), std::string::npos) << "the browser's login";
  EXPECT_NE(to_sandbox.find("GET / HTTP/1.1\r\n"), std::string::npos) << "the user id lookup";
  EXPECT_EQ(Count(to_sandbox, QRegularExpression("POST /api.php HTTP/1.0\r\n")), 3);
  EXPECT_EQ(Count(to_sandbox, QRegularExpression("&sig=[0-9a-f]{32}")), 3);
  EXPECT_NE(printed.find(kCaptureCheck), std::string::npos);
  const auto cookie = QRegularExpression("\r\nSet-Cookie: remixsid=([0-9a-f]+);")
                          .match(QString::fromStdString(from_sandbox));
  ASSERT_TRUE(cookie.hasMatch()) << "no session cookie from the sandbox";
  const std::string session_id = cookie.captured(1).toStdString();
  EXPECT_EQ(label2.toStdString(), std::string(kUserId) + "\n" + session_id);
  EXPECT_TRUE(texts.contains(label2));

  EXPECT_EQ(to_sandbox.find(secret), std::string::npos) << LinesWith(to_sandbox, secret);
  EXPECT_EQ(from_sandbox.find(secret), std::string::npos) << LinesWith(from_sandbox, secret);
  for (const std::string& text : {printed, sandbox_log}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << LinesWith(text, secret);
    EXPECT_EQ(text.find(session_id), std::string::npos) << LinesWith(text, session_id);
  }
  for (const QString& text : texts) {
    EXPECT_FALSE(text.contains(QString::fromStdString(secret))) << text.toStdString();
  }
}

struct Redirect {
  const char* status_line;
  const char* method_at_second_host;
};

void PrintTo(const Redirect& redirect, std::ostream* out) { *out << redirect.status_line; }

class LeakE2eRedirect : public ::testing::TestWithParam<Redirect> {};

bool HasCookieHeader(std::string request) {
  std::transform(request.begin(), request.end(), request.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return request.find("\ncookie") != std::string::npos;
}

TEST_P(LeakE2eRedirect, ToAnotherHostCarriesNoCookieOfTheFirst) {
  const Redirect& redirect = GetParam();
  test::ScriptedPeer first;
  test::ScriptedPeer second;
  // Another host name for the same loopback address.
  const std::string second_host = "localhost:" + std::to_string(second.Port());
  const std::string answer = R"({"response":{"text":"ответ второго"}})";
  first.Script(std::string(redirect.status_line) +
               "\r\nSet-Cookie: stored=first-host\r\nLocation: http://" + second_host +
               "/b.php\r\nContent-Length: 0\r\n\r\n");
  first.Script("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
  second.Script(
      "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
      "Content-Length: " +
      std::to_string(answer.size()) + "\r\n\r\n" + answer);
  auto form1 = app::CreateForms({kAppId, kSecret, first.Url(""), first.Url("/api.php")});
  form1->show();
  auto shown = std::make_shared<std::string>();

  CloseNextMessage(shown);
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);
  ASSERT_TRUE(second.WaitForRequests(1));
  const std::string to_first = first.Request(0);
  const std::string to_second = second.Request(0);
  EXPECT_NE(to_first.find("\r\nCookie: remixchk=5;remixlang=0;remixsid=\r\n"), std::string::npos)
      << to_first;
  EXPECT_TRUE(
      to_second.starts_with(std::string(redirect.method_at_second_host) + " /b.php HTTP/1.0\r\n"))
      << to_second;
  EXPECT_NE(to_second.find("\r\nHost: " + second_host + "\r\n"), std::string::npos) << to_second;
  EXPECT_EQ(to_second.find("remixsid"), std::string::npos) << to_second;
  EXPECT_EQ(to_second.find("stored=first-host"), std::string::npos) << to_second;
  EXPECT_FALSE(HasCookieHeader(to_second)) << to_second;
  EXPECT_EQ(Form1->Memo1->toPlainText(), QString::fromUtf8(answer));
  EXPECT_EQ(to_first.find(kSecret), std::string::npos);
  EXPECT_EQ(to_second.find(kSecret), std::string::npos);

  // The first host's cookie was stored after all: the next call to it sends it in place of the
  // caller's line.
  CloseNextMessage(shown);
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);
  ASSERT_TRUE(first.WaitForRequests(2));
  EXPECT_NE(first.Request(1).find("\r\nCookie: stored=first-host\r\n"), std::string::npos)
      << first.Request(1);
  EXPECT_EQ(first.Request(1).find("remixsid"), std::string::npos) << first.Request(1);
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Process {
  int pid;
  std::string name;  // the executable's file name
};

// Every process below this one, found through the parent ids in /proc/<pid>/stat.
std::vector<Process> Descendants() {
  std::multimap<int, int> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (comm) state ppid ...": the command may hold spaces and parentheses.
    const std::string stat = FileText(entry.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) == 1) {
      children.emplace(parent, std::stoi(name));
    }
  }
  std::vector<Process> found;
  std::vector<int> open = {getpid()};
  while (!open.empty()) {
    const int parent = open.back();
    open.pop_back();
    for (auto [it, end] = children.equal_range(parent); it != end; ++it) {
      std::error_code error;
      const auto exe =
          std::filesystem::read_symlink("/proc/" + std::to_string(it->second) + "/exe", error);
      found.push_back({it->second, exe.filename()});
      open.push_back(it->second);
    }
  }
  return found;
}

// A user who keeps the secret in the environment: after start-up has read it, neither this
// process's environment nor that of any browser process holds it.
TEST(LeakE2e, TheSecretVariableIsErasedBeforeTheBrowserStarts) {
  const std::string secret = MadeUpSecret();
  // Started first, so that the sandbox's own copy is not the program's.
  SandboxProcess sandbox({}, QString::fromStdString(secret));
  const std::string site_root = sandbox.SiteRoot().toStdString();
  QTemporaryDir config_home;
  // The settings as such a user gives them, in an empty config home.
  setenv("XDG_CONFIG_HOME", config_home.path().toLocal8Bit().constData(), 1);
  setenv("VKPROBE_APP_SECRET", secret.c_str(), 1);
  setenv("VKPROBE_SITE_ROOT", site_root.c_str(), 1);
  setenv("VKPROBE_API_ENDPOINT", (site_root + "/api.php").c_str(), 1);
  const std::optional<settings::Settings> settings = app::StartupSettings();
  unsetenv("VKPROBE_API_ENDPOINT");
  unsetenv("VKPROBE_SITE_ROOT");
  unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->app_secret, secret);
  EXPECT_EQ(std::getenv("VKPROBE_APP_SECRET"), nullptr);
  EXPECT_EQ(FileText("/proc/self/environ").find(secret), std::string::npos);

  auto form1 = app::CreateForms(*settings);
  form1->show();
  UserId.clear();
  ASSERT_NO_FATAL_FAILURE(LogIn(kPassword));
  ASSERT_TRUE(WaitFor([] { return UserId == kUserId; })) << "no login";
  int browser_processes = 0;
  for (const Process& process : Descendants()) {
    if (process.name == "vkprobe-sandbox") continue;
    browser_processes += process.name == "QtWebEngineProcess";
    const std::string environment = FileText("/proc/" + std::to_string(process.pid) + "/environ");
    EXPECT_EQ(environment.find(secret), std::string::npos) << process.name << " " << process.pid;
  }
  EXPECT_GT(browser_processes, 0) << "no browser process looked at";
}

// A 302 or 303 turns the post into a GET without body. A redirect that keeps the post would
// carry the body, which holds the session, to the other host; the client refuses it.
INSTANTIATE_TEST_SUITE_P(Statuses, LeakE2eRedirect,
                         ::testing::Values(Redirect{"HTTP/1.1 302 Found", "GET"},
                                           Redirect{"HTTP/1.1 303 See Other", "GET"}),
                         [](const auto& info) {
                           return std::string(info.param.status_line).substr(9, 3) == "302"
                                      ? "Status302Gets"
                                      : "Status303Gets";
                         });

TEST(LeakE2eRedirectOfThePost, ToAnotherHostIsRefusedAndSendsNothingThere) {
  for (const char* status_line :
       {"HTTP/1.1 307 Temporary Redirect", "HTTP/1.1 308 Permanent Redirect",
        "HTTP/1.1 301 Moved Permanently", "HTTP/1.1 200 OK"}) {
    SCOPED_TRACE(status_line);
    test::ScriptedPeer first;
    test::ScriptedPeer second;
    const std::string target = "http://localhost:" + std::to_string(second.Port()) + "/b.php";
    first.Script(std::string(status_line) + "\r\nLocation: " + target +
                 "\r\nContent-Length: 0\r\n\r\n");
    auto form1 = app::CreateForms({kAppId, kSecret, first.Url(""), first.Url("/api.php")});
    form1->show();
    auto error = std::make_shared<std::string>();
    // The sorted lines first, then the error box.
    OnNextModal([error](QWidget* dialog) {
      QTest::keyClick(dialog, Qt::Key_Return);
      OnNextModal([error](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
          *error = message->text().toStdString();
        }
        QTest::keyClick(box, Qt::Key_Return);
      });
    });
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    EXPECT_EQ(*error, "Redirect to another host refused: " + target + ".");
    EXPECT_EQ(first.Requests().size(), 1u);
    EXPECT_EQ(second.Requests().size(), 0u);
    EXPECT_EQ(first.Request(0).find(kSecret), std::string::npos);
  }
}

}  // namespace
}  // namespace vkprobe::e2e
