// Widget tests run inside the program's own application object, so an error escaping a
// handler reaches the error box exactly as in the program. The object is made only when the
// tests run, not when CTest lists them; the process is prepared as the program's is, for tests
// that show the login window with its browser.
#include <gtest/gtest.h>

#include <memory>

#include "main/application.h"
#include "main/startup.h"
#include "private_state_home.h"

namespace {

class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<vkprobe::app::Application>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[10] = "main_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<vkprobe::app::Application> app_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const vkprobe::test::PrivateStateHome state_home;
  vkprobe::app::PrepareProcess();
  ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
  return RUN_ALL_TESTS();
}
