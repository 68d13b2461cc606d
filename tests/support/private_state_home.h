// The program keeps the journal's history below $XDG_STATE_HOME, by default in the user's
// home. Test programs that make its windows point the variable at a directory of their own for
// as long as they run, so that no test reads or changes a developer's history.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace vkprobe::test {

class PrivateStateHome {
 public:
  PrivateStateHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vkprobe-state-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
      directory_ = pattern;
      setenv("XDG_STATE_HOME", directory_.c_str(), 1);
    }
  }
  ~PrivateStateHome() {
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }
  PrivateStateHome(const PrivateStateHome&) = delete;
  PrivateStateHome& operator=(const PrivateStateHome&) = delete;

 private:
  std::filesystem::path directory_;
};

}  // namespace vkprobe::test
