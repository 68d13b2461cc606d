// The end-to-end tests' main(): the offscreen platform and a quiet browser engine, then the
// program's own process preparation and application object, as in the real program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "main/application.h"
#include "main/startup.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_LOGGING_RULES", "qt.webenginecontext=false", 0);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
  ::testing::InitGoogleTest(&argc, argv);
  vkprobe::ui::PrepareProcess();
  vkprobe::ui::Application app(argc, argv);
  return RUN_ALL_TESTS();
}
