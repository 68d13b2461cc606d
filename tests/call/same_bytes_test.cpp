// The window's send button and vkprobe-call put the same request on the wire, byte for byte,
// for the same lines, user id and session: the window's from a captured login and the home
// page's user id, vkprobe-call's from its options.
#include <gtest/gtest.h>
#include <QTest>

#include <cstdlib>

#include "forms.h"
#include "modal_script.h"
#include "run_process.h"
#include "scripted_peer.h"

namespace vkprobe::ui::test {
namespace {

constexpr char kSecret[] = "T3stS3cr3t";
constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
constexpr char kSession[] = "8c1f0e6a93b2d47f5e0a1c9b3d7f2e64a0b8c5d1e9f3a7b2c6d0e4f8a1b5c9d3";

TEST(SameBytes, WindowAndCommandLineSendTheSameRequest) {
  vkprobe::test::ScriptedPeer peer;
  Forms forms({"270415", kSecret, peer.Url(""), peer.Url("/api.php")});
  TForm1& form = forms.Main();
  const std::vector<std::string> line_sets[] = {
      {},
      {"method=getProfiles", "uids=1", "UIDS=1", "uids=1", "text=Привет & мир",
       "name with space=a+b=c", "x=\xE9\x80\x81", "noequals", "=", "sid=other"},
  };
  // The login window's report of an accepted session; the home page then tells the user id.
  peer.Script(vkprobe::test::OkAnswer("<script>var vk = {id: 48213907, lang: 0};</script>"));
  form.LoginSessionCaptured(kSession, true);
  ASSERT_EQ(UserId, "48213907");
  for (const std::vector<std::string>& lines : line_sets) {
    SCOPED_TRACE(lines.size());
    const std::size_t before = peer.Requests().size();
    while (form.ListBox1->count() > 0) form.ListBox1->Delete(0);
    for (const std::string& line : lines) form.ListBox1->Add(line);
    peer.Script(kOk);
    ModalScript script;
    script.Then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    script.Run([&] { QTest::mouseClick(form.Button2, Qt::LeftButton); });
    EXPECT_EQ(script.Unused(), 0u);

    peer.Script(kOk);
    std::vector<std::string> args = {VKPROBE_CALL_PATH, "--sid", kSession, "--uid", UserId, "--"};
    args.insert(args.end(), lines.begin(), lines.end());
    const std::string home = testing::TempDir();
    // The settings in their variables; the settings directory is the test's, so that no file
    // of the machine's counts.
    const vkprobe::test::ProcessResult result =
        vkprobe::test::RunProcess(args, {{"PATH", std::getenv("PATH")},
                                         {"HOME", home},
                                         {"XDG_CONFIG_HOME", home + "/no-config"},
                                         {"VKPROBE_APP_SECRET", kSecret},
                                         {"VKPROBE_SITE_ROOT", peer.Url("")},
                                         {"VKPROBE_API_ENDPOINT", peer.Url("/api.php")}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "ok");

    ASSERT_EQ(peer.Requests().size(), before + 2);
    EXPECT_EQ(peer.Request(before + 1), peer.Request(before));
    EXPECT_NE(peer.Request(before).find("api_id=270415&"), std::string::npos);
    EXPECT_NE(peer.Request(before).find(std::string("&sid=") + kSession + "&"), std::string::npos);
    EXPECT_NE(peer.Request(before).find(std::string("remixsid=") + kSession + "\r\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace vkprobe::ui::test
