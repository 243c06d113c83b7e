#include "preview/preview_server.h"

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
#include <chrono>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/file_descriptor.h"
#include "preview/http_request.h"

namespace orivex::preview {

namespace {

// A client that reads nothing of the answer for this long loses its connection.
constexpr int kSendTimeoutSeconds = 30;

std::string systemMessage(int error) { return std::system_category().message(error); }

void setTimeout(int socket, int option, int seconds) {
  timeval timeout{};
  timeout.tv_sec = seconds;
  setsockopt(socket, SOL_SOCKET, option, &timeout, sizeof timeout);
}

// SIGPIPE from a write to a closed connection must not end the process;
// blocked, it turns into EPIPE for the writing thread.
void blockSigpipe() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

using Clock = std::chrono::steady_clock;

// Reads lines from a socket through one 8 KiB buffer, all before one deadline.
class LineReader {
 public:
  enum class Outcome { Line, End, TooLong, Failed };

  LineReader(int socket, Clock::time_point deadline) : socket_(socket), deadline_(deadline) {}

  // Reads up to and including the next line feed, or to the end of the stream.
  // End: the stream ended before any byte of the line.
  Outcome readLine(std::string& line, std::size_t maxBytes) {
    line.clear();
    for (;;) {
      if (begin_ == end_) {
        const Outcome filled = fill();
        if (filled == Outcome::End) return line.empty() ? Outcome::End : Outcome::Line;
        if (filled != Outcome::Line) return filled;
      }
      const std::string_view available(buffer_ + begin_, end_ - begin_);
      const std::size_t feed = available.find('\n');
      const std::size_t take = feed == std::string_view::npos ? available.size() : feed + 1;
      if (line.size() + take > maxBytes) return Outcome::TooLong;
      line.append(available.substr(0, take));
      begin_ += take;
      if (feed != std::string_view::npos) return Outcome::Line;
    }
  }

 private:
  Outcome fill() {
    for (;;) {
      // The wait is what is left of the whole request's time, not a time per read.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) return Outcome::Failed;
      pollfd watched{socket_, POLLIN, 0};
      const int ready = poll(&watched, 1, static_cast<int>(std::min<long long>(left, 60'000)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return Outcome::Failed;
      if (ready == 0) continue;  // the deadline is checked again above
      const ssize_t got = recv(socket_, buffer_, sizeof buffer_, 0);
      if (got > 0) {
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
        return Outcome::Line;
      }
      if (got == 0) return Outcome::End;
      if (errno != EINTR) return Outcome::Failed;
    }
  }

  int socket_;
  Clock::time_point deadline_;
  char buffer_[8 * 1024];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// Writes all bytes, retrying interrupted writes; false when the connection failed.
bool sendAll(int socket, std::string_view bytes, bool more) {
  while (!bytes.empty()) {
    const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | (more ? MSG_MORE : 0));
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool sendFile(int socket, int file, std::uint64_t size) {
  off_t offset = 0;
  while (static_cast<std::uint64_t>(offset) < size) {
    const ssize_t sent = sendfile(socket, file, &offset, size - static_cast<std::uint64_t>(offset));
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (sent == 0) return false;  // the file shrank while it was being sent
  }
  return true;
}

void answerText(int socket, int status, std::string_view body, bool withBody) {
  std::string answer = responseHead(status, kPlainText, body.size());
  if (withBody) answer += body;
  sendAll(socket, answer, false);
}

// Answers the request; the caller closes the socket.
void answer(int socket, const std::filesystem::path& root, std::uint16_t port, Clock::time_point deadline) {
  LineReader reader(socket, deadline);
  std::string line;
  if (reader.readLine(line, kMaxLineBytes) != LineReader::Outcome::Line) return;
  const std::optional<RequestLine> request = parseRequestLine(line);
  if (!request) return;

  std::vector<std::string> hosts;
  std::string header;
  std::size_t headerBytes = 0;
  for (;;) {
    const LineReader::Outcome outcome = reader.readLine(header, kMaxLineBytes);
    if (outcome == LineReader::Outcome::End) break;
    if (outcome != LineReader::Outcome::Line) return;
    if (header.size() <= 2) break;
    headerBytes += header.size();
    if (headerBytes > kMaxHeaderBytes) return;
    if (std::optional<std::string_view> host = hostHeaderValue(header)) hosts.emplace_back(*host);
  }

  const Reply reply = planReply(*request, hosts, port, root);
  // A HEAD request leaves out the body of 200 and 404 answers only.
  const bool withBody = request->method == Method::Get || (reply.status != 200 && reply.status != 404);
  FileDescriptor fd(reply.file ? open(reply.file->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) : -1);
  struct stat status {};
  if (reply.status != 200 || !fd.valid() || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    const int code = reply.status == 200 ? 404 : reply.status;
    answerText(socket, code, code == 404 ? kNotFoundBody : reply.body, withBody);
    return;
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (sendAll(socket, responseHead(200, mimeTypeFor(*reply.file), size), withBody && size > 0) && withBody) {
    sendFile(socket, fd.get(), size);
  }
}

// Says "done", then takes in what the client may still send (a body, a second
// request) for at most a second in all, so that closing does not reset the
// connection before the client has read the answer; then closes.
void finish(int socket) {
  shutdown(socket, SHUT_WR);
  LineReader drain(socket, Clock::now() + std::chrono::seconds(1));
  std::string ignored;
  for (std::size_t drained = 0; drained < 256 * 1024; drained += ignored.size()) {
    if (drain.readLine(ignored, 256 * 1024) != LineReader::Outcome::Line) break;
  }
  close(socket);
}

}  // namespace

void serveConnection(int socket, const std::filesystem::path& root, std::uint16_t port, Clock::time_point deadline) {
  blockSigpipe();
  setTimeout(socket, SO_SNDTIMEO, kSendTimeoutSeconds);
  answer(socket, root, port, deadline);
  finish(socket);
}

Result<std::unique_ptr<PreviewServer>> PreviewServer::start(std::filesystem::path root, std::uint16_t port,
                                                            ServerLimits limits) {
  const auto failure = [](int error, int closeFd) {
    if (closeFd >= 0) close(closeFd);
    return CommandError::filesystem(systemMessage(error));
  };
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return failure(errno, -1);
  const int reuse = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return failure(errno, listener);
  if (listen(listener, SOMAXCONN) != 0) return failure(errno, listener);
  socklen_t length = sizeof address;
  if (getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) return failure(errno, listener);
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) return failure(errno, listener);
  return std::unique_ptr<PreviewServer>(
      new PreviewServer(listener, wake[0], wake[1], ntohs(address.sin_port), std::move(root), limits));
}

PreviewServer::PreviewServer(int listener, int wakeRead, int wakeWrite, std::uint16_t port, std::filesystem::path root,
                             ServerLimits limits)
    : listener_(listener),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      port_(port),
      limits_(limits),
      root_(std::make_shared<SharedRoot>(std::move(root))),
      active_(std::make_shared<std::atomic<std::size_t>>(0)),
      acceptThread_([this] { acceptLoop(); }) {}

PreviewServer::~PreviewServer() {
  const char stop = 1;
  while (write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
  }
  acceptThread_.join();
  close(listener_);
  close(wakeRead_);
  close(wakeWrite_);
}

std::string PreviewServer::address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void PreviewServer::acceptLoop() {
  blockSigpipe();  // connection threads inherit the mask
  pollfd watched[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  for (;;) {
    if (poll(watched, 2, -1) < 0) continue;
    if (watched[1].revents != 0) return;
    if ((watched[0].revents & POLLIN) == 0) continue;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      // Out of descriptors: give the connections in flight a moment to finish.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      continue;
    }
    if (active_->load() >= limits_.maxConnections) {
      answerBusy(connection);
      continue;
    }
    const Clock::time_point deadline = Clock::now() + limits_.requestDeadline;
    ++*active_;
    try {
      std::thread([connection, root = root_->get(), port = port_, deadline, active = active_] {
        serveConnection(connection, root, port, deadline);
        --*active;
      }).detach();
    } catch (const std::system_error&) {
      --*active_;
      close(connection);
    }
  }
}

// Over the cap the accept thread answers at once, without waiting for the
// request: the answer fits the socket's buffer, so sending never blocks.
void PreviewServer::answerBusy(int connection) const {
  const std::string answer = responseHead(503, kPlainText, kBusyBody.size()) + std::string(kBusyBody);
  send(connection, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  shutdown(connection, SHUT_WR);
  char sink[4096];
  while (recv(connection, sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
  close(connection);
}

}  // namespace orivex::preview
