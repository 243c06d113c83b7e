#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/command_error.h"
#include "store/file_io.h"

// The few socket and file operations the preview server needs, one file per OS
// (socket_io_posix.cpp, socket_io_windows.cpp): TCP on 127.0.0.1, waiting with a
// time limit, sending a file, and waking the accept loop when the server stops.
namespace orivex::preview::net {

// A socket: the descriptor on POSIX, the SOCKET value on Windows.
using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

// Prepares the calling thread for socket work: starts Winsock once per process on Windows; on POSIX
// blocks SIGPIPE, so that a write to a closed connection fails instead of ending the process.
void prepareThread();

// A listening socket on 127.0.0.1:port (0: one the system picks) with the port it got.
struct Listener {
  Socket socket = kNoSocket;
  std::uint16_t port = 0;
};
// Failure: Filesystem with the system's message.
Result<Listener> listenOnLoopback(std::uint16_t port);

// Connects to 127.0.0.1:port; kNoSocket on failure (the tests' client side).
Socket connectLoopback(std::uint16_t port);

enum class Wait { Ready, TimedOut, Failed };
// Waits until the socket has bytes (or its end) to read, for at most `timeout`.
Wait waitReadable(Socket socket, std::chrono::milliseconds timeout);

// Reads what has arrived: the byte count, 0 at the end of the stream, negative on failure.
// Interrupted reads are retried.
long receiveSome(Socket socket, char* buffer, std::size_t size);
// Reads what has arrived without waiting; the byte count, or 0 or less when there is none.
long receiveNow(Socket socket, char* buffer, std::size_t size);

// Sends all bytes, retrying interrupted writes; `more` hints that more bytes follow at once. False
// when the connection failed.
bool sendAll(Socket socket, std::string_view bytes, bool more = false);
// Sends what fits into the socket's buffer without waiting.
void sendNow(Socket socket, std::string_view bytes);

// Gives up on a client that reads nothing of the answer for this long.
void setSendTimeout(Socket socket, std::chrono::seconds timeout);
void shutdownSending(Socket socket);
void closeSocket(Socket socket);

// Sends `file.size` bytes of the file; false when the connection failed or the file shrank.
bool sendFile(Socket socket, const store::OpenedFile& file);

// What the accept loop waits for: a connection, or the server being stopped.
class AcceptWaiter {
 public:
  // Failure: Filesystem with the system's message.
  static Result<std::unique_ptr<AcceptWaiter>> create(Socket listener);
  virtual ~AcceptWaiter() = default;
  // Waits for the next connection: the connected socket, kNoSocket when accepting failed (the caller
  // waits again), or nothing once stop() was called.
  virtual std::optional<Socket> next() = 0;
  // Makes next() answer nothing from now on; callable from any thread.
  virtual void stop() = 0;
};

}  // namespace orivex::preview::net
