#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "core/command_error.h"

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

// A small HTTP/1.1 file server on 127.0.0.1: GET and HEAD of regular files
// below one folder, one request per connection, no caching. One accept
// thread; every connection is answered on its own short-lived thread, with
// receive and send time limits so a silent or slow client holds only itself.
class PreviewServer {
 public:
  // Binds 127.0.0.1:port (0: an ephemeral port) and starts accepting.
  // Failure: Filesystem with the system's message.
  static Result<std::unique_ptr<PreviewServer>> start(std::filesystem::path root, std::uint16_t port = 0);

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
  PreviewServer(int listener, int wakeRead, int wakeWrite, std::uint16_t port, std::filesystem::path root);
  void acceptLoop();

  int listener_;
  int wakeRead_;
  int wakeWrite_;
  std::uint16_t port_;
  std::shared_ptr<SharedRoot> root_;
  std::thread acceptThread_;
};

// Answers one request on a connected socket from the given root, then closes it.
void serveConnection(int socket, const std::filesystem::path& root);

}  // namespace orivex::preview
