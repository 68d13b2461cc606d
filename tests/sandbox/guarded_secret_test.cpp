// The stand-in holds the application secret and the demo password for its whole run: another
// process of the user's finds neither in its environment block, and its memory is not
// dumpable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "held_process.h"

namespace {

TEST(GuardedSecret, TheStandInKeepsNeitherSecretInItsEnvironment) {
  const std::string output =
      (std::filesystem::temp_directory_path() / ("vkprobe-guarded-" + std::to_string(getpid())))
          .string();
  vkprobe::test::HeldProcess sandbox(
      {VKPROBE_SANDBOX_PATH, "--port", "0", "--app-id", "270415", "--user", "u@example.com",
       "--user-id", "1"},
      {{"VKPROBE_SANDBOX_SECRET", "T3stS3cr3t"}, {"VKPROBE_SANDBOX_PASSWORD", "made-up-pass"}},
      output);
  std::string printed;
  for (int i = 0; i < 1000 && printed.find("listening on") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream file(output);
    printed.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ASSERT_NE(printed.find("listening on"), std::string::npos) << printed;
  const std::string block = sandbox.EnvironmentBlock();
  EXPECT_EQ(block.find("T3stS3cr3t"), std::string::npos);
  EXPECT_EQ(block.find("made-up-pass"), std::string::npos);
  EXPECT_FALSE(sandbox.Dumpable());
  std::filesystem::remove(output);
}

}  // namespace
