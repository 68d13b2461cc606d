// What the benchmarks' loopback HTTP servers share: a listening socket on 127.0.0.1 at a free
// port, and a request read from a connection up to the end of its head.
#pragma once

#include <cstddef>
#include <string>

namespace vkprobe::bench {

// A socket listening on 127.0.0.1 at a port the system picks, which goes to `port`. A socket
// that cannot listen ends this program with status 1.
int ListenOnLoopback(int backlog, int& port);

// Receives from `fd` into `pending` until it holds `size` bytes; false when the connection
// ends first.
bool ReceiveAtLeast(int fd, std::string& pending, std::size_t size);

// Receives from `fd` into `pending` until it holds a request head; returns where the head's
// blank line starts, or std::string::npos when the connection ends first.
std::size_t ReceiveHead(int fd, std::string& pending);

}  // namespace vkprobe::bench
