// vkprobe: sign and send calls of the VKontakte desktop-application API.
#include "main/application.h"
#include "main/startup.h"

int main(int argc, char** argv) {
  if (const std::optional<int> status = vkprobe::app::AnswerWithoutWindow(argc, argv)) {
    return *status;
  }
  vkprobe::app::PrepareProcess();
  vkprobe::app::QuietBrowserEngine();
  vkprobe::app::Application app(argc, argv);
  const std::optional<vkprobe::settings::Settings> settings = vkprobe::app::StartupSettings();
  if (!settings) return EXIT_FAILURE;
  const std::unique_ptr<TForm1> form1 = vkprobe::app::CreateForms(*settings);
  form1->show();
  return app.exec();
}
