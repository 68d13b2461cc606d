// The end-to-end tests' main(): the program's own process preparation and application object,
// as in the real program, in the environment the test was started with.
#include <gtest/gtest.h>

#include <cstdlib>

#include "main/application.h"
#include "main/startup.h"
#include "private_state_home.h"

int main(int argc, char** argv) {
  // Picks the display: the offscreen platform unless tests/e2e/on_display chose a server.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  const vkprobe::test::PrivateStateHome state_home;
  vkprobe::app::PrepareProcess();
  vkprobe::app::Application app(argc, argv);
  return RUN_ALL_TESTS();
}
