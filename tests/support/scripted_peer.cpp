/*
 * Runs a small HTTP server for tests on real threads: one accepts, and one per connection loops
 * over reading a request, recording it, taking the next reply from a queue shared by the
 * connections and playing its steps. The script, the records, the open descriptors and the
 * connection count are guarded by one mutex. Shutdown rests on a pipe that gets one byte which is
 * never read, so it stays readable and ends the waits of every thread, not just the first to
 * notice.
 */
#include "scripted_peer.h"

#include "loopback_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace vkprobe::test {

namespace {

constexpr std::size_t kReadChunk = 65536;

// The value of the first Content-Length line of a request head, 0 when there is none.
std::size_t ContentLength(std::string_view head) {
  // The leading CR LF ties the match to the start of a header line, so the same words inside the
  // request line or another header's value do not count.
  constexpr std::string_view kName = "\r\ncontent-length:";
  std::string lower(head);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  std::size_t at = lower.find(kName);
  if (at == std::string::npos) return 0;
  // strtoul skips the blank after the colon and stops at the CR, so ": 3\r\n" gives 3.
  return std::strtoul(lower.c_str() + at + kName.size(), nullptr, 10);
}

}  // namespace

// `headers` goes in verbatim: without its final CR LF it would run into the Content-Length line.
std::string OkAnswer(const std::string& body, const std::string& headers) {
  return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

Reply& Reply::Send(std::string bytes) {
  steps_.push_back({Kind::kSend, std::move(bytes)});
  return *this;
}

Reply& Reply::Drip(std::string bytes, std::chrono::milliseconds gap) {
  steps_.push_back({Kind::kDrip, std::move(bytes), gap});
  return *this;
}

Reply& Reply::Stall(std::chrono::milliseconds time) {
  steps_.push_back({Kind::kStall, {}, time});
  return *this;
}

Reply& Reply::Close() {
  steps_.push_back({Kind::kClose, {}});
  return *this;
}

Reply& Reply::Reset() {
  steps_.push_back({Kind::kReset, {}});
  return *this;
}

ScriptedPeer::ScriptedPeer() {
  if (pipe(stop_pipe_) != 0) throw std::runtime_error("scripted peer: pipe failed");
  const LoopbackListener listener = ListenOnLoopback("scripted peer");
  listen_fd_ = listener.fd;
  port_ = listener.port;
  // Started last, because AcceptLoop uses the listening descriptor and the stop pipe at once.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The byte wakes threads waiting in poll; the shutdown frees those blocked in send. The lock is
// released before the joins because a worker needs it to finish Serve. The acceptor is joined
// first: it alone adds to `workers_`, so the loop after it walks a list that no longer changes.
ScriptedPeer::~ScriptedPeer() {
  (void)!write(stop_pipe_[1], "x", 1);
  {
    std::lock_guard lock(mutex_);
    for (int fd : open_fds_) shutdown(fd, SHUT_RDWR);
  }
  acceptor_.join();
  for (std::thread& worker : workers_) worker.join();
  close(listen_fd_);
  close(stop_pipe_[0]);
  close(stop_pipe_[1]);
}

std::string ScriptedPeer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void ScriptedPeer::Script(Reply reply) {
  std::lock_guard lock(mutex_);
  script_.push_back(std::move(reply));
}

std::vector<Recorded> ScriptedPeer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string ScriptedPeer::Request(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < requests_.size() ? requests_[index].bytes : std::string();
}

bool ScriptedPeer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The condition is tested before any waiting, so requests already recorded return at once.
  return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

int ScriptedPeer::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool ScriptedPeer::WaitStop(std::chrono::milliseconds time) const {
  pollfd stop{stop_pipe_[0], POLLIN, 0};
  return poll(&stop, 1, static_cast<int>(time.count())) != 0;
}

bool ScriptedPeer::WaitReadable(int fd) const {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
  while (poll(fds, 2, -1) < 0) {
  }
  // A stop wins even when `fd` is readable as well.
  return fds[1].revents == 0;
}

void ScriptedPeer::AcceptLoop() {
  while (WaitReadable(listen_fd_)) {
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // Listed before its worker starts, so that Serve finds the descriptor when it erases it.
    open_fds_.push_back(fd);
    int connection = connections_++;
    workers_.emplace_back([this, fd, connection] { Serve(fd, connection); });
  }
}

void ScriptedPeer::Serve(int fd, int connection) {
  std::string pending;
  std::string request;
  bool open = true;
  while (open && ReadRequest(fd, pending, request)) {
    Reply reply = Reply().Close();
    {
      std::lock_guard lock(mutex_);
      // Recorded before the reply is played: a client that has read its answer can rely on finding
      // the request here.
      requests_.push_back({connection, request});
      if (!script_.empty()) {
        reply = std::move(script_.front());
        script_.pop_front();
      }
    }
    arrived_.notify_all();
    open = Play(fd, reply);
  }
  {
    std::lock_guard lock(mutex_);
    // Leftover bytes become a record too: a request cut short, or whatever followed one whose
    // reply ended the connection.
    if (!pending.empty()) requests_.push_back({connection, pending});
    // Closed under the lock so that the destructor never shuts down a reused descriptor.
    close(fd);
    open_fds_.erase(std::find(open_fds_.begin(), open_fds_.end(), fd));
  }
  arrived_.notify_all();
}

// Reads one request into `request`; bytes after it stay in `pending`. False at the end of the
// stream (a cut-short request stays in `pending`) or when stopping.
bool ScriptedPeer::ReadRequest(int fd, std::string& pending, std::string& request) {
  std::size_t whole = std::string::npos;
  char chunk[kReadChunk];
  for (;;) {
    // `pending` is searched before any wait, so a request that arrived together with the previous
    // one is returned without another recv.
    std::size_t head_end = pending.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      // The head handed over keeps the CR LF of its last line and excludes the body. With "POST /a
      // HTTP/1.0" and "content-LENGTH: 3" the blank line is found at 35, so the request is whole
      // at 35 + 4 + 3 = 42 bytes.
      whole = head_end + 4 + ContentLength(std::string_view(pending).substr(0, head_end + 2));
      if (pending.size() >= whole) break;
    }
    if (!WaitReadable(fd)) return false;
    ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    pending.append(chunk, static_cast<std::size_t>(got));
  }
  request = pending.substr(0, whole);
  pending.erase(0, whole);
  return true;
}

// Plays `reply` on `fd`; false when the reply ends the connection.
bool ScriptedPeer::Play(int fd, const Reply& reply) {
  auto send_all = [fd](std::string_view bytes) {
    while (!bytes.empty()) {
      // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished client
      // into an error return instead of a SIGPIPE that would end the test process.
      ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  };
  for (const Reply::Step& step : reply.Steps()) {
    switch (step.kind) {
      case Reply::Kind::kSend:
        // True here does not mean success: Serve goes back to ReadRequest, which notices the
        // broken connection or the stop when it next has to wait for bytes.
        if (!send_all(step.bytes)) return true;
        break;
      case Reply::Kind::kDrip:
        for (char c : step.bytes) {
          if (WaitStop(step.time) || !send_all(std::string_view(&c, 1))) return true;
        }
        break;
      case Reply::Kind::kStall:
        if (WaitStop(step.time)) return true;
        break;
      case Reply::Kind::kReset: {
        // Lingering switched on with a time of zero makes the close in Serve send a reset instead
        // of an orderly end.
        linger hard{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        return false;
      }
      case Reply::Kind::kClose:
        return false;
    }
  }
  return true;
}

}  // namespace vkprobe::test
