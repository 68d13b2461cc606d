// The window's send button and vkprobe-call put the same request on the wire, byte for byte,
// for the same lines, user id and session: the window's from a captured login and the home
// page's user id, vkprobe-call's from its options. Lines typed into the list or given as
// arguments, and a parameter set saved in the window and read back by --params.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "forms.h"
#include "modal_script.h"
#include "run_process.h"
#include "scripted_peer.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr char kSecret[] = "T3stS3cr3t";
constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
constexpr char kSession[] = "8c1f0e6a93b2d47f5e0a1c9b3d7f2e64a0b8c5d1e9f3a7b2c6d0e4f8a1b5c9d3";

class SameBytes : public ::testing::Test {
 protected:
  // The login window's report of an accepted session; the home page then tells the user id.
  SameBytes() {
    peer_.Script(vkprobe::test::OkAnswer("<script>var vk = {id: 48213907, lang: 0};</script>"));
    form_.LoginSessionCaptured(kSession, true);
    std::filesystem::create_directories(home_);
  }
  ~SameBytes() override { std::filesystem::remove_all(home_); }

  // The send button, and Enter in the dialog that shows the sorted lines.
  void PostFromWindow() {
    peer_.Script(kOk);
    ModalScript script;
    script.Then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    script.Run([&] { QTest::mouseClick(form_.Button2, Qt::LeftButton); });
    EXPECT_EQ(script.Unused(), 0u);
  }

  // vkprobe-call with the window's session and user id, then `args`.
  void PostFromCommandLine(const std::vector<std::string>& args) {
    peer_.Script(kOk);
    std::vector<std::string> argv = {VKPROBE_CALL_PATH, "--sid", kSession, "--uid", UserId};
    argv.insert(argv.end(), args.begin(), args.end());
    // The settings in their variables; the settings directory is the test's, so that no file
    // of the machine's counts.
    const vkprobe::test::ProcessResult result =
        vkprobe::test::RunProcess(argv, {{"PATH", std::getenv("PATH")},
                                         {"HOME", home_.string()},
                                         {"XDG_CONFIG_HOME", (home_ / "no-config").string()},
                                         {"VKPROBE_APP_SECRET", kSecret},
                                         {"VKPROBE_SITE_ROOT", peer_.Url("")},
                                         {"VKPROBE_API_ENDPOINT", peer_.Url("/api.php")}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "ok");
  }

  // The last two requests are the same, and a signed call with the session.
  void ExpectTheLastTwoTheSame(std::size_t before) {
    ASSERT_EQ(peer_.Requests().size(), before + 2);
    EXPECT_EQ(peer_.Request(before + 1), peer_.Request(before));
    EXPECT_NE(peer_.Request(before).find("api_id=270415&"), std::string::npos);
    EXPECT_NE(peer_.Request(before).find(std::string("&sid=") + kSession + "&"), std::string::npos);
    EXPECT_NE(peer_.Request(before).find(std::string("remixsid=") + kSession + "\r\n"),
              std::string::npos);
  }

  // The offscreen platform does not hand activation back when a dialog closes, and the keys
  // need an active window.
  void FocusTheList() {
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    form_.ListBox1->setFocus();
  }

  vkprobe::test::ScriptedPeer peer_;
  Forms forms_{{"270415", kSecret, peer_.Url(""), peer_.Url("/api.php")}};
  TForm1& form_ = forms_.Main();
  std::filesystem::path home_ =
      std::filesystem::temp_directory_path() / ("vkprobe-same-bytes-" + std::to_string(getpid()));
};

TEST_F(SameBytes, WindowAndCommandLineSendTheSameRequest) {
  ASSERT_EQ(UserId, "48213907");
  const std::vector<std::string> line_sets[] = {
      {},
      {"method=getProfiles", "uids=1", "UIDS=1", "uids=1", "text=Привет & мир",
       "name with space=a+b=c", "x=\xE9\x80\x81", "noequals", "=", "sid=other",
       // cp1251, no UTF-8: the list keeps the bytes it shows as U+FFFD.
       "q=\xCF\xF0\xE8\xE2\xE5\xF2"},
  };
  for (const std::vector<std::string>& lines : line_sets) {
    SCOPED_TRACE(lines.size());
    const std::size_t before = peer_.Requests().size();
    while (form_.ListBox1->count() > 0) form_.ListBox1->Delete(0);
    for (const std::string& line : lines) form_.ListBox1->Add(line);
    PostFromWindow();
    std::vector<std::string> args = {"--"};
    args.insert(args.end(), lines.begin(), lines.end());
    PostFromCommandLine(args);
    ExpectTheLastTwoTheSame(before);
  }
}

// A set written elsewhere (a byte order mark, CR LF, an empty line, a cp1251 line, no break at
// the end) is opened with Ctrl+O,
// edited, added to and cut down, and saved through the list's menu; the window's post of it
// and vkprobe-call --params on the saved file are the same bytes.
TEST_F(SameBytes, ASetSavedInTheWindowGoesOutAsWithParams) {
  const std::string set = (home_ / "set.txt").string();
  const std::string saved = (home_ / "saved.txt").string();
  std::ofstream(set, std::ios::binary)
      << "\xEF\xBB\xBF"
         "method=getProfiles\r\nuids=1\n\ntext=Привет & мир\r\n"
         "name with space=a+b=c\nx=\xE9\x80\x81\nnoequals\nq=\xCF\xF0\xE8\xE2\xE5\xF2\n=";
  QString caption;
  FocusTheList();
  ModalScript open;
  open.Then(ChooseFile(QString::fromStdString(set), &caption));
  open.Run([&] { QTest::keyClick(form_.ListBox1, Qt::Key_O, Qt::ControlModifier); });
  ASSERT_EQ(form_.ListBox1->count(), 8);

  // Enter edits the selected line, the add button appends one, Delete removes one.
  const auto type_line = [](const QString& text) {
    return [text](QWidget* dialog) {
      Type(Field(dialog), text);
      QTest::keyClick(Field(dialog), Qt::Key_Return);
    };
  };
  FocusTheList();
  form_.ListBox1->setCurrentRow(1);
  ModalScript edit;
  edit.Then(type_line(u"uids=1,2"_s)).Then(type_line(u"fields=first_name, город"_s));
  edit.Run([&] {
    QTest::keyClick(form_.ListBox1, Qt::Key_Return);
    QTest::mouseClick(form_.Button3, Qt::LeftButton);
  });
  EXPECT_EQ(edit.Unused(), 0u);
  FocusTheList();
  form_.ListBox1->setCurrentRow(5);
  QTest::keyClick(form_.ListBox1, Qt::Key_Delete);

  FocusTheList();
  ModalScript save;
  save.Then(ChooseFile(QString::fromStdString(saved), &caption));
  save.Run([&] {
    QMenu* menu = OpenContextMenu(form_.ListBox1);
    ASSERT_NE(menu, nullptr);
    menu->setActiveAction(menu->actions().at(1));
    QTest::keyClick(menu, Qt::Key_Return);
  });
  EXPECT_EQ(save.Unused(), 0u);
  std::ifstream file(saved, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
            "method=getProfiles\nuids=1,2\ntext=Привет & мир\nname with space=a+b=c\n"
            "x=\xE9\x80\x81\nq=\xCF\xF0\xE8\xE2\xE5\xF2\n=\nfields=first_name, город\n");

  const std::size_t before = peer_.Requests().size();
  PostFromWindow();
  PostFromCommandLine({"--params", saved});
  ExpectTheLastTwoTheSame(before);
}

}  // namespace
}  // namespace vkprobe::ui::test
