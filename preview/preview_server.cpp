#include "preview/preview_server.h"

#include <algorithm>
#include <optional>
#include <chrono>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "preview/http_request.h"
#include "preview/socket_io.h"

namespace orivex::preview {

namespace {

// A client that reads nothing of the answer for this long loses its connection.
constexpr std::chrono::seconds kSendTimeout{30};

using net::Socket;

using Clock = std::chrono::steady_clock;

// Reads lines from a socket through one 8 KiB buffer, all before one deadline.
class LineReader {
 public:
  enum class Outcome { Line, End, TooLong, Failed };

  LineReader(Socket socket, Clock::time_point deadline) : socket_(socket), deadline_(deadline) {}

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
      const net::Wait wait = net::waitReadable(socket_, std::chrono::milliseconds(left));
      if (wait == net::Wait::Failed) return Outcome::Failed;
      if (wait == net::Wait::TimedOut) continue;  // the deadline is checked again above
      const long got = net::receiveSome(socket_, buffer_, sizeof buffer_);
      if (got > 0) {
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
        return Outcome::Line;
      }
      return got == 0 ? Outcome::End : Outcome::Failed;
    }
  }

  Socket socket_;
  Clock::time_point deadline_;
  char buffer_[8 * 1024];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

void answerText(Socket socket, int status, std::string_view body, bool withBody) {
  std::string answer = responseHead(status, kPlainText, body.size());
  if (withBody) answer += body;
  net::sendAll(socket, answer);
}

// Answers the request; the caller closes the socket.
void answer(Socket socket, const std::filesystem::path& root, std::uint16_t port, Clock::time_point deadline) {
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
  std::optional<store::OpenedFile> file;
  if (reply.status == 200 && reply.file) {
    if (Result<store::OpenedFile> opened = store::openRegularFile(*reply.file)) file = std::move(opened).value();
  }
  if (!file) {
    const int code = reply.status == 200 ? 404 : reply.status;
    answerText(socket, code, code == 404 ? kNotFoundBody : reply.body, withBody);
    return;
  }
  const std::uint64_t size = file->size;
  if (net::sendAll(socket, responseHead(200, mimeTypeFor(*reply.file), size), withBody && size > 0) && withBody) {
    net::sendFile(socket, *file);
  }
}

// Says "done", then takes in what the client may still send (a body, a second
// request) for at most a second in all, so that closing does not reset the
// connection before the client has read the answer; then closes.
void finish(Socket socket) {
  net::shutdownSending(socket);
  LineReader drain(socket, Clock::now() + std::chrono::seconds(1));
  std::string ignored;
  for (std::size_t drained = 0; drained < 256 * 1024; drained += ignored.size()) {
    if (drain.readLine(ignored, 256 * 1024) != LineReader::Outcome::Line) break;
  }
  net::closeSocket(socket);
}

}  // namespace

void serveConnection(Socket socket, const std::filesystem::path& root, std::uint16_t port, Clock::time_point deadline) {
  net::prepareThread();
  net::setSendTimeout(socket, kSendTimeout);
  answer(socket, root, port, deadline);
  finish(socket);
}

Result<std::unique_ptr<PreviewServer>> PreviewServer::start(std::filesystem::path root, std::uint16_t port,
                                                            ServerLimits limits) {
  net::prepareThread();
  Result<net::Listener> listener = net::listenOnLoopback(port);
  if (!listener) return listener.error();
  Result<std::unique_ptr<net::AcceptWaiter>> waiter = net::AcceptWaiter::create(listener.value().socket);
  if (!waiter) {
    net::closeSocket(listener.value().socket);
    return waiter.error();
  }
  return std::unique_ptr<PreviewServer>(new PreviewServer(listener.value().socket, std::move(waiter).value(),
                                                          listener.value().port, std::move(root), limits));
}

PreviewServer::PreviewServer(Socket listener, std::unique_ptr<net::AcceptWaiter> waiter, std::uint16_t port,
                             std::filesystem::path root, ServerLimits limits)
    : listener_(listener),
      waiter_(std::move(waiter)),
      port_(port),
      limits_(limits),
      root_(std::make_shared<SharedRoot>(std::move(root))),
      active_(std::make_shared<std::atomic<std::size_t>>(0)),
      acceptThread_([this] { acceptLoop(); }) {}

PreviewServer::~PreviewServer() {
  waiter_->stop();
  acceptThread_.join();
  waiter_.reset();
  net::closeSocket(listener_);
}

std::string PreviewServer::address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void PreviewServer::acceptLoop() {
  net::prepareThread();  // connection threads inherit the signal mask
  for (;;) {
    const std::optional<Socket> next = waiter_->next();
    if (!next) return;
    const Socket connection = *next;
    if (connection == net::kNoSocket) continue;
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
      net::closeSocket(connection);
    }
  }
}

// Over the cap the accept thread answers at once, without waiting for the
// request: the answer fits the socket's buffer, so sending never blocks.
void PreviewServer::answerBusy(Socket connection) const {
  const std::string answer = responseHead(503, kPlainText, kBusyBody.size()) + std::string(kBusyBody);
  net::sendNow(connection, answer);
  net::shutdownSending(connection);
  char sink[4096];
  while (net::receiveNow(connection, sink, sizeof sink) > 0) {
  }
  net::closeSocket(connection);
}

}  // namespace orivex::preview
