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

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <system_error>

#include "core/file_descriptor.h"
#include "preview/http_request.h"

namespace orivex::preview {

namespace {

// A client that sends nothing for this long, or reads nothing for this long,
// loses its connection; it never holds anything but its own thread.
constexpr int kReceiveTimeoutSeconds = 10;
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

// Reads lines from a socket through one 8 KiB buffer.
class LineReader {
 public:
  enum class Outcome { Line, End, TooLong, Failed };

  explicit LineReader(int socket) : socket_(socket) {}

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
void answer(int socket, const std::filesystem::path& root) {
  LineReader reader(socket);
  std::string line;
  if (reader.readLine(line, kMaxLineBytes) != LineReader::Outcome::Line) return;
  const std::optional<RequestLine> request = parseRequestLine(line);
  if (!request) return;

  std::string header;
  std::size_t headerBytes = 0;
  for (;;) {
    const LineReader::Outcome outcome = reader.readLine(header, kMaxLineBytes);
    if (outcome == LineReader::Outcome::End) break;
    if (outcome != LineReader::Outcome::Line) return;
    if (header.size() <= 2) break;
    headerBytes += header.size();
    if (headerBytes > kMaxHeaderBytes) return;
  }

  if (request->method == Method::NotAllowed) {
    answerText(socket, 405, kMethodNotAllowedBody, true);
    return;
  }
  const bool withBody = request->method == Method::Get;
  std::optional<std::filesystem::path> file;
  if (std::optional<std::filesystem::path> relative = targetToRelativePath(request->target)) {
    file = resolveServedFile(root, *relative);
  }
  FileDescriptor fd(file ? open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) : -1);
  struct stat status {};
  if (!fd.valid() || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    answerText(socket, 404, kNotFoundBody, withBody);
    return;
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (sendAll(socket, responseHead(200, mimeTypeFor(*file), size), withBody && size > 0) && withBody) {
    sendFile(socket, fd.get(), size);
  }
}

}  // namespace

void serveConnection(int socket, const std::filesystem::path& root) {
  blockSigpipe();
  setTimeout(socket, SO_RCVTIMEO, kReceiveTimeoutSeconds);
  setTimeout(socket, SO_SNDTIMEO, kSendTimeoutSeconds);
  answer(socket, root);
  // Say we are done, then take in what the client may still send (a body, a
  // second request) so that closing does not reset the connection before the
  // client has read the answer.
  shutdown(socket, SHUT_WR);
  setTimeout(socket, SO_RCVTIMEO, 1);
  char sink[4096];
  for (std::size_t drained = 0; drained < 256 * 1024;) {
    const ssize_t got = recv(socket, sink, sizeof sink, 0);
    if (got > 0) {
      drained += static_cast<std::size_t>(got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  close(socket);
}

Result<std::unique_ptr<PreviewServer>> PreviewServer::start(std::filesystem::path root, std::uint16_t port) {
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
      new PreviewServer(listener, wake[0], wake[1], ntohs(address.sin_port), std::move(root)));
}

PreviewServer::PreviewServer(int listener, int wakeRead, int wakeWrite, std::uint16_t port, std::filesystem::path root)
    : listener_(listener),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      port_(port),
      root_(std::make_shared<SharedRoot>(std::move(root))),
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
    std::filesystem::path root = root_->get();
    try {
      std::thread([connection, root = std::move(root)] { serveConnection(connection, root); }).detach();
    } catch (const std::system_error&) {
      close(connection);
    }
  }
}

}  // namespace orivex::preview
