// Runs a program as its own process, as a user's shell would: its standard input from a text,
// its output and error streams collected, its exit status returned.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vkprobe::test {

struct ProcessResult {
  int status = -1;  // the exit status; -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// `argv[0]` is looked up on PATH. `environment` replaces the whole environment, so that no
// variable of the test's own leaks into the run.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& environment,
                         const std::string& input = "");

}  // namespace vkprobe::test
