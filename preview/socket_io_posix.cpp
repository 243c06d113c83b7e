// POSIX side of the preview server's sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "preview/socket_io.h"

namespace orivex::preview::net {

namespace {

// Socket is wide enough for a Windows SOCKET; a descriptor always fits an int, so nothing is lost
// here.
int fdOf(Socket socket) { return static_cast<int>(socket); }

CommandError systemFailure(int error) { return CommandError::filesystem(std::system_category().message(error)); }

}  // namespace

// The mask belongs to the calling thread and is inherited by threads it creates later. sendAll and
// sendNow also pass MSG_NOSIGNAL, but sendfile takes no such flag and depends on this mask.
void prepareThread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

Result<Listener> listenOnLoopback(std::uint16_t port) {
  // errno is read as an argument, before close can overwrite it. A closeFd of -1 means there is
  // nothing to close.
  const auto failure = [](int error, int closeFd) {
    if (closeFd >= 0) close(closeFd);
    return systemFailure(error);
  };
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return failure(errno, -1);
  const int reuse = 1;
  // Lets a restarted server bind a port that still has old connections in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return failure(errno, listener);
  if (listen(listener, SOMAXCONN) != 0) return failure(errno, listener);
  socklen_t length = sizeof address;
  // With port 0 the system chooses during bind, so the actual port has to be read back.
  if (getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) return failure(errno, listener);
  return Listener{listener, ntohs(address.sin_port)};
}

Socket connectLoopback(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNoSocket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return kNoSocket;
  }
  return fd;
}

Wait waitReadable(Socket socket, std::chrono::milliseconds timeout) {
  pollfd watched{fdOf(socket), POLLIN, 0};
  // A negative timeout would make poll wait forever, so it becomes 0. Long ones are cut to a
  // minute: 90 seconds reports TimedOut after 60, and a caller wanting more has to wait again.
  const int ready = poll(&watched, 1, static_cast<int>(std::clamp<long long>(timeout.count(), 0, 60'000)));
  // A signal also counts as TimedOut, so that result can come before the time is up.
  if (ready < 0) return errno == EINTR ? Wait::TimedOut : Wait::Failed;
  // Errors and hang-ups count as Ready too; the next receive reports them.
  return ready == 0 ? Wait::TimedOut : Wait::Ready;
}

long receiveSome(Socket socket, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = recv(fdOf(socket), buffer, size, 0);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

long receiveNow(Socket socket, char* buffer, std::size_t size) {
  return static_cast<long>(recv(fdOf(socket), buffer, size, MSG_DONTWAIT));
}

bool sendAll(Socket socket, std::string_view bytes, bool more) {
  while (!bytes.empty()) {
    // MSG_MORE holds back a partly filled packet so that a head can travel together with the first
    // file bytes.
    const ssize_t sent = send(fdOf(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL | (more ? MSG_MORE : 0));
    if (sent < 0) {
      if (errno == EINTR) continue;
      // A send that exceeds the limit from setSendTimeout also ends here, as a failed connection.
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void sendNow(Socket socket, std::string_view bytes) {
  // The result is ignored, so bytes that do not fit are dropped.
  send(fdOf(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void setSendTimeout(Socket socket, std::chrono::seconds timeout) {
  timeval value{};
  // Zero seconds would mean no limit.
  value.tv_sec = static_cast<time_t>(timeout.count());
  setsockopt(fdOf(socket), SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

void shutdownSending(Socket socket) { shutdown(fdOf(socket), SHUT_WR); }

void closeSocket(Socket socket) { close(fdOf(socket)); }

bool sendFile(Socket socket, const store::OpenedFile& file) {
  off_t offset = 0;
  while (static_cast<std::uint64_t>(offset) < file.size) {
    // sendfile advances offset itself and leaves the descriptor's own position alone, so sending
    // starts at the beginning of the file. A file that has grown is still cut at file.size.
    const ssize_t sent = sendfile(fdOf(socket), file.fd.get(), &offset, file.size - static_cast<std::uint64_t>(offset));
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (sent == 0) return false;  // the file shrank while it was being sent
  }
  return true;
}

namespace {

// Waits on the listener and on a pipe that stop() writes to.
class PollWaiter : public AcceptWaiter {
 public:
  // Takes over both pipe ends but only borrows the listener, which the caller closes.
  PollWaiter(int listener, int wakeRead, int wakeWrite)
      : listener_(listener), wakeRead_(wakeRead), wakeWrite_(wakeWrite) {}
  ~PollWaiter() override {
    close(wakeRead_);
    close(wakeWrite_);
  }

  std::optional<Socket> next() override {
    pollfd watched[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    for (;;) {
      if (poll(watched, 2, -1) < 0) continue;
      // Checked before the listener, so a stop wins over a waiting connection. The byte is never
      // read from the pipe, so every later call returns nothing at once.
      if (watched[1].revents != 0) return std::nullopt;
      if ((watched[0].revents & POLLIN) == 0) continue;
      // Sets close-on-exec in the same step, leaving no moment in which a child process could
      // inherit the connection.
      const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) return connection;
      // Out of descriptors: give the connections in flight a moment to finish.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return kNoSocket;
    }
  }

  void stop() override {
    const char stop = 1;
    // Retried on interruption, since a lost byte would leave next() waiting without end.
    while (write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
    }
  }

 private:
  int listener_;
  int wakeRead_;
  int wakeWrite_;
};

}  // namespace

Result<std::unique_ptr<AcceptWaiter>> AcceptWaiter::create(Socket listener) {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) return systemFailure(errno);
  return std::unique_ptr<AcceptWaiter>(new PollWaiter(fdOf(listener), wake[0], wake[1]));
}

}  // namespace orivex::preview::net
