// vkprobe: sign and send calls of the VKontakte desktop-application API.
#include "main/startup.h"

int main(int argc, char** argv) {
  if (const std::optional<int> status = vkprobe::app::AnswerWithoutWindow(argc, argv)) {
    return *status;
  }
  return vkprobe::app::RunWindows(argc, argv);
}
