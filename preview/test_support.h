#pragma once

// Helpers for the preview tests: a raw socket client, and the store's temporary folders.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "preview/socket_io.h"
#include "store/test_support.h"

namespace orivex::preview::testing {

using store::testing::TempDir;
using store::testing::writeFile;

using net::connectLoopback;

// Reads until the server closes the connection (or nothing arrives for timeoutMs).
inline std::string readUntilClosed(net::Socket socket, int timeoutMs = 5000) {
  std::string received;
  char buffer[65536];
  while (net::waitReadable(socket, std::chrono::milliseconds(timeoutMs)) == net::Wait::Ready) {
    const long got = net::receiveSome(socket, buffer, sizeof buffer);
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

// Sends raw bytes (then ends the sending side when asked) and answers all the server sent.
inline std::string roundTrip(std::uint16_t port, std::string_view request, bool endSending = false) {
  const net::Socket socket = connectLoopback(port);
  if (socket == net::kNoSocket) return "<connect failed>";
  net::sendAll(socket, request);
  if (endSending) net::shutdownSending(socket);
  std::string answer = readUntilClosed(socket);
  net::closeSocket(socket);
  return answer;
}

// The Host header a browser sends to the server on that port.
inline std::string hostHeader(std::uint16_t port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

inline std::string get(std::uint16_t port, std::string_view target) {
  return roundTrip(port, "GET " + std::string(target) + " HTTP/1.1\r\n" + hostHeader(port) + "\r\n");
}

inline std::string okHead(std::string_view type, std::size_t length) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(type) + "\r\nContent-Length: " + std::to_string(length) +
         "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
}

inline const std::string kNotFound =
    "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 9\r\n"
    "Cache-Control: no-store\r\nConnection: close\r\n\r\nNot found";

inline const std::string kMisdirected =
    "HTTP/1.1 421 Misdirected Request\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 19\r\n"
    "Cache-Control: no-store\r\nConnection: close\r\n\r\nMisdirected request";

inline const std::string kBusy =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 11\r\n"
    "Cache-Control: no-store\r\nConnection: close\r\n\r\nServer busy";

inline const std::string kMethodNotAllowed =
    "HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 18\r\n"
    "Cache-Control: no-store\r\nConnection: close\r\n\r\nMethod not allowed";

}  // namespace orivex::preview::testing
