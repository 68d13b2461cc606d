// A program started and held while it runs, so that a test can look at it from outside as
// another process of the user's could: its environment block and whether it may be read or
// dumped. It runs as the unprivileged user "nobody" when the suite runs as root, since root
// may read any process.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace vkprobe::test {

class HeldProcess {
 public:
  // Its standard input is a pipe the test holds open, so that a program that reads it waits;
  // its output goes to the file `output`.
  HeldProcess(const std::vector<std::string>& argv,
              const std::map<std::string, std::string>& environment, const std::string& output);
  // Ends the process.
  ~HeldProcess();
  HeldProcess(const HeldProcess&) = delete;
  HeldProcess& operator=(const HeldProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // What /proc/PID/environ holds now.
  std::string EnvironmentBlock() const;
  // Whether the process is dumpable: the kernel gives the /proc files of a process that is
  // not to root, whoever runs it.
  bool Dumpable() const;
  // Ends its standard input and waits for its exit status (-1 when it did not exit).
  int CloseInputAndWait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

}  // namespace vkprobe::test
