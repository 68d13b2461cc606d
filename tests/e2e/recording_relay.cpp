/*
 * Relays TCP connections to a loopback port and keeps a copy of the bytes in each direction. One
 * thread accepts; each connection gets a recording and a worker thread that forwards until both
 * directions end, one fails or the relay stops. The recordings and the worker list are guarded by
 * mutex_, while the stop pipe wakes every thread blocked in poll.
 */
#include "recording_relay.h"

#include "loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace vkprobe::e2e {

namespace {

constexpr size_t kChunk = 65536;

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

int ConnectToLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(port);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return fd;
  }
  if (fd >= 0) close(fd);
  return -1;
}

// send may take only part of the data: if 40000 of 65536 bytes go out, the loop continues with the
// other 25536. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
// would end the test process.
bool SendAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

// The thread starts last because AcceptLoop uses the pipe and the listening socket at once.
RecordingRelay::RecordingRelay(int target_port) : target_port_(target_port) {
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) throw std::runtime_error("relay: pipe failed");
  const test::LoopbackListener listener = test::ListenOnLoopback("relay");
  listen_fd_ = listener.fd;
  port_ = listener.port;
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The single byte is never read, so the pipe stays readable and stops the acceptor and all workers
// alike. Descriptors are closed only after the joins, when no thread can still be polling them.
RecordingRelay::~RecordingRelay() {
  (void)!write(stop_pipe_[1], "x", 1);
  acceptor_.join();
  // The acceptor is gone, so nothing adds workers any more.
  for (std::thread& worker : workers_) worker.join();
  close(listen_fd_);
  close(stop_pipe_[0]);
  close(stop_pipe_[1]);
}

std::string RecordingRelay::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string RecordingRelay::ToTarget() const { return Joined(&Recording::to_target); }

std::string RecordingRelay::FromTarget() const { return Joined(&Recording::from_target); }

// The member pointer selects the direction. Each piece is followed by a line feed, the last
// included: "a" and "b" give "a\nb\n".
std::string RecordingRelay::Joined(std::string Recording::*direction) const {
  std::lock_guard lock(mutex_);
  std::string all;
  for (const Recording& recording : recordings_) all += recording.*direction + "\n";
  return all;
}

void RecordingRelay::AcceptLoop() {
  for (;;) {
    pollfd fds[] = {{stop_pipe_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    const int client_fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client_fd < 0) continue;
    // Held while both vectors grow, so the index matches the recording just added and the new
    // worker cannot record before it is in place.
    std::lock_guard lock(mutex_);
    const int index = static_cast<int>(recordings_.size());
    recordings_.emplace_back();
    workers_.emplace_back([this, client_fd, index] { Forward(client_fd, index); });
  }
}

void RecordingRelay::Record(int index, bool to_target, const char* bytes, size_t size) {
  std::lock_guard lock(mutex_);
  // Looked up by index under the lock each time, because adding a connection may move the vector's
  // elements.
  Recording& recording = recordings_[static_cast<size_t>(index)];
  (to_target ? recording.to_target : recording.from_target).append(bytes, size);
}

// Copies both ways until both sides have closed their sending side (each end of stream is
// passed on as a shutdown), either side fails, or the relay stops.
void RecordingRelay::Forward(int client_fd, int index) {
  // If the target refuses, both directions start closed, the loop is skipped and the client is
  // simply closed; its empty recording remains.
  const int target_fd = ConnectToLoopback(target_port_);
  struct Direction {
    int from;
    int to;
    bool to_target;
    bool open;
  };
  Direction directions[] = {{client_fd, target_fd, true, target_fd >= 0},
                            {target_fd, client_fd, false, target_fd >= 0}};
  char buffer[kChunk];
  bool failed = false;
  while (!failed && (directions[0].open || directions[1].open)) {
    // poll ignores negative descriptors, so a direction that has ended no longer wakes the loop.
    pollfd fds[] = {{stop_pipe_[0], POLLIN, 0},
                    {directions[0].open ? client_fd : -1, POLLIN, 0},
                    {directions[1].open ? target_fd : -1, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      failed = errno != EINTR;
      continue;
    }
    if (fds[0].revents != 0) break;
    for (int i = 0; i < 2 && !failed; ++i) {
      Direction& d = directions[i];
      if (!d.open || fds[i + 1].revents == 0) continue;
      const ssize_t got = recv(d.from, buffer, sizeof buffer, 0);
      if (got > 0) {
        // Recorded before it is sent on, so once a peer has reacted to these bytes they are
        // already in the recording.
        Record(index, d.to_target, buffer, static_cast<size_t>(got));
        failed = !SendAll(d.to, buffer, static_cast<size_t>(got));
      } else if (got == 0) {
        d.open = false;
        // Passes on only the end of this direction; an answer can still flow the other way.
        shutdown(d.to, SHUT_WR);
      } else {
        failed = errno != EINTR;
      }
    }
  }
  if (target_fd >= 0) close(target_fd);
  close(client_fd);
}

}  // namespace vkprobe::e2e
