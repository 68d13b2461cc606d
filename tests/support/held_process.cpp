#include "held_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vkprobe::test {

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

HeldProcess::HeldProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& environment,
                         const std::string& output) {
  std::vector<std::string> variables;
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> args, env;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  for (std::string& variable : variables) env.push_back(variable.data());
  args.push_back(nullptr);
  env.push_back(nullptr);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) throw std::runtime_error("cannot open " + output);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(ends[0], STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
         setresuid(kNobody, kNobody, kNobody) != 0)) {
      _exit(126);
    }
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  close(ends[0]);
  close(out);
  input_ = ends[1];
}

HeldProcess::~HeldProcess() {
  if (input_ >= 0) close(input_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string HeldProcess::EnvironmentBlock() const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/environ", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool HeldProcess::Dumpable() const {
  struct stat status {};
  if (stat(("/proc/" + std::to_string(pid_) + "/status").c_str(), &status) != 0) {
    throw std::runtime_error("the process is gone");
  }
  return status.st_uid == (geteuid() == 0 ? kNobody : geteuid());
}

int HeldProcess::CloseInputAndWait() {
  close(input_);
  input_ = -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vkprobe::test
