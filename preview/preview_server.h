#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "core/command_error.h"
#include "preview/socket_io.h"

namespace orivex::preview {

// The folder a server answers from. Written by whoever repoints the server,
// copied by the accept thread once per connection, so a connection is served
// wholly from one root.
class SharedRoot {
 public:
  explicit SharedRoot(std::filesystem::path root) : root_(std::move(root)) {}
  void set(std::filesystem::path root) {
    std::lock_guard lock(mutex_);
    root_ = std::move(root);
  }
  std::filesystem::path get() const {
    std::lock_guard lock(mutex_);
    return root_;
  }

 private:
  mutable std::mutex mutex_;
  std::filesystem::path root_;
};

// How long and how many: a client must send its whole request head within
// requestDeadline of being accepted (however it spaces its bytes), and at most
// maxConnections are answered at once; one more is told 503 at once.
struct ServerLimits {
  std::chrono::milliseconds requestDeadline{10'000};
  std::size_t maxConnections = 64;
};

// A small HTTP/1.1 file server on 127.0.0.1: GET and HEAD of regular files
// below one folder, one request per connection, no caching, only for requests
// whose Host names the server itself. One accept thread; every connection is
// answered on its own short-lived thread, so a slow client holds only itself,
// and only until its deadline.
class PreviewServer {
 public:
  // Binds 127.0.0.1:port (0: an ephemeral port) and starts accepting.
  // Failure: Filesystem with the system's message.
  static Result<std::unique_ptr<PreviewServer>> start(std::filesystem::path root, std::uint16_t port = 0,
                                                      ServerLimits limits = {});

  // Stops accepting and waits for the accept thread; connections in flight finish on their own.
  ~PreviewServer();
  PreviewServer(const PreviewServer&) = delete;
  PreviewServer& operator=(const PreviewServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::string address() const;
  // Points new connections at another folder; the server keeps its port.
  void setRoot(std::filesystem::path root) { root_->set(std::move(root)); }
  std::filesystem::path root() const { return root_->get(); }

 private:
  PreviewServer(net::Socket listener, std::unique_ptr<net::AcceptWaiter> waiter, std::uint16_t port,
                std::filesystem::path root, ServerLimits limits);
  void acceptLoop();
  void answerBusy(net::Socket connection) const;

  net::Socket listener_;
  std::unique_ptr<net::AcceptWaiter> waiter_;
  std::uint16_t port_;
  ServerLimits limits_;
  std::shared_ptr<SharedRoot> root_;
  // Connections being answered; shared with their threads, which may outlive the server.
  std::shared_ptr<std::atomic<std::size_t>> active_;
  std::thread acceptThread_;
};

// Answers one request on a connected socket from the given root, for a server
// on `port`, then closes it. The request head must arrive before `deadline`.
void serveConnection(net::Socket socket, const std::filesystem::path& root, std::uint16_t port,
                     std::chrono::steady_clock::time_point deadline);

}  // namespace orivex::preview
