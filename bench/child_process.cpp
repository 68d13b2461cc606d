/*
 * Starts another program and reads what it prints. StartChild hands back the pid and the pipe's
 * reading end, ReadLine takes lines from that end, and FinishChild comes last because it closes
 * the pipe and reaps the process.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vkprobe::bench {

std::string ExecutablePath(const std::string& fallback) {
  char path[4096];
  // readlink writes no terminating null, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, n) : fallback;
}

std::string ExecutableDir() {
  const std::string exe = ExecutablePath({});
  return exe.empty() ? "." : exe.substr(0, exe.rfind('/'));
}

Child StartChild(std::vector<std::string> argv, const std::string& errors,
                 std::vector<std::string> extra_environment) {
  int out[2];
  if (pipe(out) != 0) std::exit(2);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  if (!errors.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  std::vector<char*> env;
  for (char** variable = environ; *variable != nullptr; ++variable) env.push_back(*variable);
  for (std::string& variable : extra_environment) env.push_back(variable.data());
  env.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) {
    std::fprintf(stderr, "%s: cannot start %s\n", program_invocation_short_name, args[0]);
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&actions);
  // If this process kept the writing end open, ReadLine would never see the pipe end after the
  // child exits.
  close(out[1]);
  return {pid, out[0]};
}

std::string ReadLine(int fd) {
  std::string line;
  // Reading single bytes leaves whatever follows the line feed in the pipe for the next call.
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void FinishChild(const Child& child) {
  // Closed before the wait, so a child blocked on a full pipe has its write fail instead of
  // hanging both processes.
  close(child.out);
  waitpid(child.pid, nullptr, 0);
}

}  // namespace vkprobe::bench
