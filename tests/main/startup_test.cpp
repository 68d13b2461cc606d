// Start-up's reading of the settings: the missing and malformed ones in one error box, and
// the way to a first try when none is given.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <optional>
#include <string>

#include "main/startup.h"
#include "modal_script.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// A first start with nothing set up: after the missing settings, the box and the terminal
// both say how to try the program offline. One given setting is a set-up, and no hint.
TEST(StartupTest, NoSettingsAtAllPointToTheDemo) {
  QTemporaryDir config_home;
  setenv("XDG_CONFIG_HOME", config_home.path().toLocal8Bit().constData(), 1);
  for (const bool one_given : {false, true}) {
    SCOPED_TRACE(one_given);
    if (one_given) setenv("VKPROBE_SITE_ROOT", "http://127.0.0.1:1", 1);
    QString text;
    ModalScript script;
    script.Then(AcceptMessageBox(&text));
    ::testing::internal::CaptureStderr();
    script.Run([] { EXPECT_FALSE(app::StartupSettings()); });
    const std::string printed = ::testing::internal::GetCapturedStderr();
    const QString hint = u"To try it offline, run vkprobe-demo."_s;
    EXPECT_EQ(text.endsWith(u".\n"_s + hint), !one_given) << text.toStdString();
    // The offscreen platform of the tests adds warnings of its own.
    EXPECT_EQ(printed.find("To try it offline, run vkprobe-demo.\n") != std::string::npos,
              !one_given)
        << printed;
  }
  unsetenv("VKPROBE_SITE_ROOT");
  unsetenv("XDG_CONFIG_HOME");
}

// Start-up with a malformed secret and two addresses missing: one box lists all three
// problems, each with where to fix it, without showing the value, and no settings come back,
// so main() ends with a failure status.
TEST(StartupTest, BadSettingsAreListedInOneErrorBox) {
  QTemporaryDir config_home;
  setenv("XDG_CONFIG_HOME", config_home.path().toLocal8Bit().constData(), 1);
  setenv("VKPROBE_APP_SECRET", "T3stS3cr3t+", 1);
  QString text;
  ModalScript script;
  script.Then(AcceptMessageBox(&text));
  std::optional<settings::Settings> settings;
  script.Run([&] { settings = app::StartupSettings(); });
  unsetenv("VKPROBE_APP_SECRET");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_FALSE(settings);
  EXPECT_EQ(script.Extra(), 0);
  const QString file = config_home.path() + u"/vkprobe/vkprobe.conf"_s;
  EXPECT_EQ(text,
            u"The setting AppSecret in the environment variable VKPROBE_APP_SECRET is "
            u"malformed. It must be exactly 10 ASCII letters or digits; put "
            u"AppSecret=... in %1 or set the environment variable VKPROBE_APP_SECRET.\n"
            u"The setting SiteRoot is missing. It must be http://host or "
            u"http://host:port, without a trailing /; put SiteRoot=... in %1 or set "
            u"the environment variable VKPROBE_SITE_ROOT.\n"
            u"The setting ApiEndpoint is missing. It must be an http:// address whose "
            u"path ends in /api.php; put ApiEndpoint=... in %1 or set the environment "
            u"variable VKPROBE_API_ENDPOINT."_s.arg(file));
}

}  // namespace
}  // namespace vkprobe::ui::test
