#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// An HTTP server that holds each client to time limits and caps the connections per client address,
// so that slow or idle clients cannot take every worker while others wait.
namespace orivex::tours {

struct ConnectionLimits {
  // A request's line and headers must have arrived this long after the request began.
  std::chrono::milliseconds headerDeadline{10000};
  // How long a connection may wait for its first or next request (a fifth of it while most workers
  // are taken).
  std::chrono::milliseconds idleWait{5000};
  // A body must arrive at this rate at least, on average, after the grace period.
  std::uint64_t minBodyBytesPerSecond = 8 * 1024;
  std::chrono::milliseconds bodyGrace{10000};
  // How long one write of the answer may wait for the client to read.
  std::chrono::milliseconds writeWait{10000};
  // Open connections per client address; 0 for no cap (behind a proxy every client is the proxy).
  std::size_t maxConnectionsPerAddress = 16;
  // Connections served at once; more wait their turn.
  std::size_t workers = 128;
};

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ConnectionLimits limits);

  // Called once a request's headers are read (before its body): from then on the request is held to
  // the minimum body rate instead of the header deadline. Acts on the calling worker's connection.
  static void headersRead();

  // Lets many connections wait to be accepted (the library listens with a backlog of 5, which drops
  // connections under any burst). Call after binding.
  void widenBacklog();

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool admit(const std::string& address);
  void release(const std::string& address);

  ConnectionLimits limits_;
  std::mutex countsLock_;
  std::map<std::string, std::size_t> openPerAddress_;
  std::size_t open_ = 0;
};

}  // namespace orivex::tours
