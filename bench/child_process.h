// What a benchmark driver needs to run a measured program of its own: where this executable
// lies, the program started with its standard output on a pipe, its report line read, and the
// end waited for. Plain POSIX, so that a measured program can link it without carrying more.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vkprobe::bench {

// This executable's path, from /proc; `fallback` when it cannot be read.
std::string ExecutablePath(const std::string& fallback);
// The directory this executable lies in, where the programs it starts are built; "." when
// unknown.
std::string ExecutableDir();

// A started program: its pid and the reading end of the pipe on its standard output.
struct Child {
  pid_t pid;
  int out;
};

// Starts `argv` (argv[0] a path) with its standard output on a pipe, its errors in the file
// `errors` (ours when empty), and our environment plus `extra_environment` ("NAME=value"
// each). A program that cannot be started ends this one with status 2.
Child StartChild(std::vector<std::string> argv, const std::string& errors = {},
                 std::vector<std::string> extra_environment = {});

// One line from `fd`, without its line feed; what there is when the pipe ends first.
std::string ReadLine(int fd);

// Closes the pipe and waits for the program's end.
void FinishChild(const Child& child);

}  // namespace vkprobe::bench
