/*
 * Serves each client connection on a worker thread through a stream that puts a deadline on every
 * wait for the socket. For each connection the server checks the count for its address, then
 * loops: wait for a request, start its header deadline, let the library process it. During that
 * processing headersRead() switches the same stream to the body rate, finding it through a
 * thread-local pointer. The connection counts are shared by the workers and guarded by one mutex.
 */
#include "services/tours/guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orivex::tours {
namespace {

using Clock = std::chrono::steady_clock;

// The address and port at one end of a connection, as text.
void endOf(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  const int result = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                          : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  // Cleared first, so a failed lookup leaves an empty address and port 0.
  ip.clear();
  port = 0;
  if (result != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// Waits until the socket is ready for `events` or `until` passes; true when ready.
bool waitFor(int fd, short events, Clock::time_point until) {
  while (true) {
    // Rounding up keeps a remaining 0.4 ms as 1 ms; rounded down it would count as expired.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    // The cap keeps the value within an int. A longer wait goes round the loop again.
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 60000)));
    // poll also reports a closed or failed socket as ready; the recv or send that follows then
    // returns the error.
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// One client connection. Reads are held to the current request's time limit: the header deadline
// until its headers are read, then the minimum body rate.
class GuardedStream final : public httplib::Stream {
 public:
  GuardedStream(int fd, const ConnectionLimits& limits) : fd_(fd), limits_(limits) {
    endOf(fd, true, remoteIp_, remotePort_);
    endOf(fd, false, localIp_, localPort_);
  }

  // Must run for each request on a kept connection, or the next one would inherit the body limit
  // of the last.
  void beginRequest() {
    inBody_ = false;
    headerEnd_ = Clock::now() + limits_.headerDeadline;
  }
  void beginBody() {
    inBody_ = true;
    bodyStart_ = Clock::now();
    bodyBytes_ = 0;
  }
  // Bytes already in the buffer are invisible to poll, so this has to be asked before waiting on
  // the socket.
  bool hasBuffered() const { return start_ < end_; }

  bool is_readable() const override { return hasBuffered() || waitFor(fd_, POLLIN, readLimit()); }
  bool is_writable() const override { return waitFor(fd_, POLLOUT, Clock::now() + limits_.writeWait); }

  ssize_t read(char* ptr, size_t size) override {
    if (!hasBuffered()) {
      // The limit is worked out anew for each wait, so body bytes already read push it back.
      if (!waitFor(fd_, POLLIN, readLimit())) return -1;
      ssize_t got;
      do got = ::recv(fd_, buffer_, sizeof buffer_, 0);
      while (got < 0 && errno == EINTR);
      // 0 means the client closed its side, and it is passed on as it is.
      if (got <= 0) return got;
      start_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    const std::size_t taken = std::min(size, end_ - start_);
    std::memcpy(ptr, buffer_ + start_, taken);
    start_ += taken;
    // Counts bytes as they are handed out, so body bytes that arrived in the same recv as the
    // headers are included.
    if (inBody_) bodyBytes_ += taken;
    return static_cast<ssize_t>(taken);
  }

  ssize_t write(const char* ptr, size_t size) override {
    std::size_t sent = 0;
    while (sent < size) {
      // The wait starts afresh for each send, so it limits a stall and not the time of the whole
      // answer.
      if (!waitFor(fd_, POLLOUT, Clock::now() + limits_.writeWait)) return -1;
      // MSG_NOSIGNAL makes a closed connection an error here instead of a SIGPIPE.
      const ssize_t wrote = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return -1;
      sent += static_cast<std::size_t>(wrote);
    }
    return static_cast<ssize_t>(sent);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = remoteIp_;
    port = remotePort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = localIp_;
    port = localPort_;
  }
  socket_t socket() const override { return fd_; }

 private:
  // The moment by which more bytes must have come: the header deadline, or for a body the moment its
  // average rate since the grace period would fall below the minimum.
  Clock::time_point readLimit() const {
    if (!inBody_) return headerEnd_;
    // At 8192 bytes per second, 81920 bytes earn 10000 ms; with a grace of 10 s the limit is then
    // 20 s after the body began. The max avoids dividing by zero.
    const auto earned = std::chrono::milliseconds(bodyBytes_ * 1000 / std::max<std::uint64_t>(limits_.minBodyBytesPerSecond, 1));
    return bodyStart_ + limits_.bodyGrace + earned;
  }

  int fd_;
  // A reference to the server's own limits, which must outlive the stream.
  const ConnectionLimits& limits_;
  std::string remoteIp_, localIp_;
  int remotePort_ = 0, localPort_ = 0;
  char buffer_[4096];
  // The unread bytes of buffer_ are those from start_ up to, but not including, end_.
  std::size_t start_ = 0, end_ = 0;
  bool inBody_ = false;
  Clock::time_point headerEnd_{};
  Clock::time_point bodyStart_{};
  std::uint64_t bodyBytes_ = 0;
};

// Set while this worker serves a connection and null otherwise, which lets the static
// headersRead() reach the right stream.
thread_local GuardedStream* currentStream = nullptr;

}  // namespace

GuardedServer::GuardedServer(ConnectionLimits limits) : limits_(limits) {
  // The library takes ownership of the pool. The worker count is copied into the lambda.
  new_task_queue = [workers = limits_.workers] { return new httplib::ThreadPool(workers); };
}

void GuardedServer::headersRead() {
  if (currentStream != nullptr) currentStream->beginBody();
}

void GuardedServer::widenBacklog() {
  // Listening again on a listening socket only changes its backlog.
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

// Each true result must be paired with one release() of the same address.
bool GuardedServer::admit(const std::string& address) {
  std::lock_guard guard(countsLock_);
  std::size_t& count = openPerAddress_[address];
  if (limits_.maxConnectionsPerAddress != 0 && count >= limits_.maxConnectionsPerAddress) {
    if (count == 0) openPerAddress_.erase(address);
    return false;
  }
  ++count;
  ++open_;
  return true;
}

void GuardedServer::release(const std::string& address) {
  std::lock_guard guard(countsLock_);
  --open_;
  // Dropping an address at zero keeps the map to those with open connections.
  if (--openPerAddress_[address] == 0) openPerAddress_.erase(address);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  GuardedStream stream(sock, limits_);
  std::string address;
  int port = 0;
  stream.get_remote_ip_and_port(address, port);
  bool ok = false;
  // A connection over the cap is closed below without an answer.
  if (admit(address)) {
    currentStream = &stream;
    // The loop also ends once the listening socket is gone, so a stopping server takes no further
    // request from kept connections.
    for (std::size_t served = 0; served < keep_alive_max_count_ && svr_sock_ != INVALID_SOCKET; ++served) {
      bool busy;
      {
        std::lock_guard guard(countsLock_);
        // With 128 workers, the 65th open connection makes the server busy and cuts an idle wait
        // of 5000 ms to 1000 ms.
        busy = open_ > limits_.workers / 2;
      }
      const auto wait = busy ? limits_.idleWait / 5 : limits_.idleWait;
      if (!stream.hasBuffered() && !waitFor(sock, POLLIN, Clock::now() + wait)) break;
      // Started after the idle wait, so time spent idle does not use up the header deadline.
      stream.beginRequest();
      bool closed = false;
      // The second argument tells the library that this is the last request allowed on the
      // connection.
      ok = process_request(stream, served + 1 == keep_alive_max_count_, closed, nullptr);
      if (!ok || closed) break;
    }
    // The stream lives on this stack frame, so the pointer must be cleared before the function
    // returns.
    currentStream = nullptr;
    release(address);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace orivex::tours
