/*
 * Runs a child program to its end and collects its output, error output and exit status. Three
 * pipes carry the standard streams, and after the spawn one poll loop feeds the input and drains
 * both outputs until they end; only then is the child waited for.
 */
#include "run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace vkprobe::test {

namespace {

// Owns both ends of a pipe; -1 marks an end already closed, which the destructor skips.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    // Close-on-exec keeps these descriptors out of the child, which gets only the copies made on
    // 0, 1 and 2.
    if (pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    for (int f : fd) {
      if (f >= 0) close(f);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void Close(int end) {
    close(fd[end]);
    fd[end] = -1;
  }
};

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& environment,
                         const std::string& input) {
  // A program that stops reading its input early must not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  Pipe in, out, err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_text;
  for (const auto& [name, value] : environment) env_text.push_back(name + "=" + value);
  // Pointers are taken only once env_text is complete, since its growth could move the strings.
  std::vector<char*> env;
  for (std::string& entry : env_text) env.push_back(entry.data());
  env.push_back(nullptr);

  // posix_spawnp looks the program up on the PATH of the caller's environment.
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  // While the parent held a write end of out or err, reading it would never reach end of file.
  in.Close(0);
  out.Close(1);
  err.Close(1);

  ProcessResult result;
  std::size_t written = 0;
  // With nothing to send, closing at once gives the child end of file.
  if (input.empty()) in.Close(1);
  std::array<pollfd, 3> fds = {pollfd{out.fd[0], POLLIN, 0}, pollfd{err.fd[0], POLLIN, 0},
                               pollfd{in.fd[1], POLLOUT, 0}};
  std::string* sinks[] = {&result.out, &result.err};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // After Close this is -1, and poll ignores negative descriptors.
    fds[2].fd = in.fd[1];
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // Tests any event, not just POLLIN, because a hang-up may come alone.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        fds[i].fd = -1;
      } else {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      }
    }
    if (in.fd[1] >= 0 && fds[2].revents != 0) {
      ssize_t put = write(in.fd[1], input.data() + written, input.size() - written);
      // A write may be partial, so the next round continues from this offset.
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put <= 0 || written == input.size()) in.Close(1);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Exit code 3 gives 3; death by a signal gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace vkprobe::test
