#include "main/startup.h"

#include <unistd.h>
#include <cstdlib>

#include "error.h"
#include "login/Unit2.h"
#include "main/error_box.h"

namespace vkprobe::ui {

void PrepareProcess() {
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

std::optional<Settings> StartupSettings() {
  try {
    return vkprobe::LoadSettings();
  } catch (const Error& error) {
    ShowError(error);
    return std::nullopt;
  }
}

std::unique_ptr<TForm1> CreateForms(const Settings& settings) {
  auto form1 = std::make_unique<TForm1>(settings);
  Form1 = form1.get();
  Form2 = new TForm2(Form1);
  return form1;
}

}  // namespace vkprobe::ui
