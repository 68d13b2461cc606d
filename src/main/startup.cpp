#include "main/startup.h"

#include <unistd.h>
#include <cstdlib>

#include "login/Unit2.h"
#include "main/settings_file.h"
#include "ui/error_box.h"

namespace vkprobe::ui {

void PrepareProcess() {
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

std::optional<Settings> LoadSettings() {
  const std::string path = SettingsFilePath();
  CheckedSettings checked = CheckSettings(ReadSettings(path), path);
  if (!checked.error.empty()) {
    ShowErrorBox(checked.error);
    return std::nullopt;
  }
  return std::move(checked.settings);
}

std::unique_ptr<TForm1> CreateForms(const Settings& settings) {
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

}  // namespace vkprobe::ui
