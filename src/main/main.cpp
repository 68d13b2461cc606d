// vkprobe: sign and send calls of the VKontakte desktop-application API.
#include "main/application.h"
#include "main/startup.h"

int main(int argc, char** argv) {
  vkprobe::ui::PrepareProcess();
  vkprobe::ui::QuietBrowserEngine();
  vkprobe::ui::Application app(argc, argv);
  const std::optional<vkprobe::Settings> settings = vkprobe::ui::StartupSettings();
  if (!settings) return EXIT_FAILURE;
  const std::unique_ptr<TForm1> form1 = vkprobe::ui::CreateForms(*settings);
  form1->show();
  return app.exec();
}
