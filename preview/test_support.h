#pragma once

// Helpers for the preview tests: a raw socket client, and the store's temporary folders.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "store/test_support.h"

namespace orivex::preview::testing {

using store::testing::TempDir;
using store::testing::writeFile;

// Connects to 127.0.0.1:port; -1 on failure.
inline int connectLoopback(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads until the server closes the connection (or nothing arrives for timeoutMs).
inline std::string readUntilClosed(int fd, int timeoutMs = 5000) {
  std::string received;
  char buffer[65536];
  for (;;) {
    pollfd watched{fd, POLLIN, 0};
    if (poll(&watched, 1, timeoutMs) <= 0) break;
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

// Sends raw bytes (then ends the sending side when asked) and answers all the server sent.
inline std::string roundTrip(std::uint16_t port, std::string_view request, bool endSending = false) {
  const int fd = connectLoopback(port);
  if (fd < 0) return "<connect failed>";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  if (endSending) shutdown(fd, SHUT_WR);
  std::string answer = readUntilClosed(fd);
  close(fd);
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
