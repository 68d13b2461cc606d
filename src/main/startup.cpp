#include "main/startup.h"

#include <unistd.h>
#include <QLoggingCategory>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "error.h"
#include "login/Unit2.h"
#include "main/application.h"
#include "ui/error_box.h"

namespace vkprobe::app {

namespace {

constexpr char kUsage[] =
    "usage: vkprobe [--help | --version]\n"
    "Signs and sends calls of the VKontakte desktop-application API: log in inside the\n"
    "program's browser, compose parameter lines, send them signed and read the answer.\n"
    "The window's texts are Russian; the main window's title is \"Form1\".\n"
    "  --help     print this text\n"
    "  --version  print the version\n"
    "The settings: $XDG_CONFIG_HOME/vkprobe/vkprobe.conf and the VKPROBE_* variables\n"
    "(see vkprobe(1)). To try it offline, run vkprobe-demo.\n";

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The browser engine reports its graphics set-up and Chromium logs its own errors on standard
// error; neither is for the user of a desktop program. Turned off here, before the engine
// starts, unless the user gave Chromium flags of their own; the logging rules of
// QT_LOGGING_RULES still win over these.
void QuietBrowserEngine() {
  // The engine's graphics report; and the notes and warnings Qt and the engine print without a
  // category, such as that the sandbox is off for root or, on a display without OpenGL, that
  // no OpenGL context can be had: the browser then renders in software, and the program's
  // own errors go to its windows.
  QLoggingCategory::setFilterRules(
      QStringLiteral("qt.webenginecontext=false\ndefault.info=false\ndefault.warning=false"));
  // Chromium's FATAL only: its errors about GPU contexts it then does without are noise.
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3");
  }
}

}  // namespace

std::optional<int> AnswerWithoutWindow(int argc, const char* const* argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::cout << kUsage;
    return EXIT_SUCCESS;
  }
  if (first == "--version") {
    std::cout << "vkprobe " VKPROBE_VERSION "\n";
    return EXIT_SUCCESS;
  }
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
    std::cerr << "vkprobe: no display; start it in a desktop session (X11 or Wayland)\n";
    return EXIT_FAILURE;
  }
  return std::nullopt;
}

void PrepareProcess() {
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  // The secret stays in this process's memory for the whole run.
  settings::GuardSecretMemory();
}

std::optional<settings::Settings> StartupSettings() {
  try {
    // The secret's variable goes before the login window's browser starts its child
    // processes; when the settings are refused the program ends without starting any.
    return settings::TakeSettings();
  } catch (const Error& error) {
    if (vkprobe::settings::AnySettingGiven()) {
      ui::ShowError(error);
    } else {
      // Started from the menu with nothing set up: the terminal, if any, hears it too.
      std::cerr << kDemoHint << ".\n";
      ui::ShowError(Error(std::string(error.Message()) + ".\n" + kDemoHint));
    }
    return std::nullopt;
  }
}

std::unique_ptr<TForm1> CreateForms(const settings::Settings& settings) {
  auto form1 = std::make_unique<TForm1>(settings);
  Form1 = form1.get();
  Form2 = new TForm2();
  QObject::connect(Form2, &TForm2::SessionCaptured, Form1, &TForm1::LoginSessionCaptured);
  // The login window is no child of the main window (that would keep it in front), yet goes
  // with it; and the run's login state with them.
  QObject::connect(form1.get(), &QObject::destroyed, [] {
    delete Form2;
    Form2 = nullptr;
    Form1 = nullptr;
    UserId.clear();
  });
  return form1;
}

int RunWindows(int argc, char** argv, const std::function<void(TForm1&)>& before_show) {
  PrepareProcess();
  QuietBrowserEngine();
  Application app(argc, argv);
  const std::optional<settings::Settings> settings = StartupSettings();
  if (!settings) return EXIT_FAILURE;
  const std::unique_ptr<TForm1> form1 = CreateForms(*settings);
  if (before_show) before_show(*form1);
  form1->show();
  return app.exec();
}

}  // namespace vkprobe::app
