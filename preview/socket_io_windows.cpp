// Windows side of the preview server's sockets (Winsock 2).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <io.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/windows_text.h"
#include "preview/socket_io.h"

namespace orivex::preview::net {

namespace {

SOCKET handleOf(Socket socket) { return static_cast<SOCKET>(socket); }

CommandError socketFailure(int error) { return CommandError::filesystem(platform::windowsErrorMessage(error)); }

// Winsock calls fail until startup has run, so creating a socket triggers it. The no-inherit flag
// keeps child processes from holding the port or connection open.
SOCKET newTcpSocket() {
  prepareThread();
  return WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

}  // namespace

void prepareThread() {
  static std::once_flag started;
  // Threads that arrive during the first call wait until startup has finished.
  std::call_once(started, [] {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

Result<Listener> listenOnLoopback(std::uint16_t port) {
  const SOCKET listener = newTcpSocket();
  if (listener == INVALID_SOCKET) return socketFailure(WSAGetLastError());
  // Reads the error before closesocket can replace it.
  const auto failure = [listener] {
    const int error = WSAGetLastError();
    closesocket(listener);
    return socketFailure(error);
  };
  // No other program may bind the same port while the server has it (SO_REUSEADDR would allow that here).
  const BOOL exclusive = TRUE;
  setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  sockaddr_in address = loopback(port);
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return failure();
  if (listen(listener, SOMAXCONN) != 0) return failure();
  int length = sizeof address;
  // Reads back the port the system picked when 0 was requested.
  if (getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) return failure();
  return Listener{static_cast<Socket>(listener), ntohs(address.sin_port)};
}

Socket connectLoopback(std::uint16_t port) {
  const SOCKET socket = newTcpSocket();
  if (socket == INVALID_SOCKET) return kNoSocket;
  const sockaddr_in address = loopback(port);
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    closesocket(socket);
    return kNoSocket;
  }
  return static_cast<Socket>(socket);
}

Wait waitReadable(Socket socket, std::chrono::milliseconds timeout) {
  WSAPOLLFD watched{handleOf(socket), POLLRDNORM, 0};
  // A negative timeout would wait forever, so an expired one becomes 0. Waits longer than a minute
  // end early as TimedOut.
  const int ready = WSAPoll(&watched, 1, static_cast<INT>(std::clamp<long long>(timeout.count(), 0, 60'000)));
  if (ready < 0) return Wait::Failed;
  return ready == 0 ? Wait::TimedOut : Wait::Ready;
}

long receiveSome(Socket socket, char* buffer, std::size_t size) {
  // recv takes an int length, so the request is capped at 1 GiB; reading less than asked is normal
  // here.
  const int chunk = static_cast<int>(std::min<std::size_t>(size, 1 << 30));
  const int got = recv(handleOf(socket), buffer, chunk, 0);
  return got == SOCKET_ERROR ? -1 : got;
}

long receiveNow(Socket socket, char* buffer, std::size_t size) {
  // Winsock's recv has no flag for a single non-blocking read, so a zero-length wait checks first.
  // A result of -1 means either no data yet or a failure, while the end of the stream still gives
  // 0.
  if (waitReadable(socket, std::chrono::milliseconds(0)) != Wait::Ready) return -1;
  return receiveSome(socket, buffer, size);
}

bool sendAll(Socket socket, std::string_view bytes, bool /*more*/) {
  while (!bytes.empty()) {
    // send also takes an int, so larger input goes out in pieces: 3 GiB needs at least three
    // rounds.
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30));
    const int sent = send(handleOf(socket), bytes.data(), chunk, 0);
    if (sent == SOCKET_ERROR) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// A short answer always fits the socket's send buffer, so sending it does not wait.
void sendNow(Socket socket, std::string_view bytes) { sendAll(socket, bytes); }

void setSendTimeout(Socket socket, std::chrono::seconds timeout) {
  // Winsock expects milliseconds in a DWORD rather than a timeval: 10 seconds becomes 10000.
  const DWORD milliseconds = static_cast<DWORD>(timeout.count() * 1000);
  setsockopt(handleOf(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&milliseconds),
             sizeof milliseconds);
}

void shutdownSending(Socket socket) { shutdown(handleOf(socket), SD_SEND); }

void closeSocket(Socket socket) { closesocket(handleOf(socket)); }

bool sendFile(Socket socket, const store::OpenedFile& file) {
  // The handle still belongs to the descriptor in file.fd and must not be closed here.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.fd.get()));
  // A 600 KiB file goes out as 256, 256 and 88 KiB when each read is filled.
  std::vector<char> buffer(256 * 1024);
  for (std::uint64_t left = file.size; left > 0;) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(left, buffer.size()));
    // Reads from the handle's current position and moves it, so the file must be at its start when
    // passed in.
    if (!ReadFile(handle, buffer.data(), want, &got, nullptr)) return false;
    if (got == 0) return false;  // the file shrank while it was being sent
    if (!sendAll(socket, std::string_view(buffer.data(), got))) return false;
    left -= got;
  }
  return true;
}

namespace {

// Waits on the listener's accept event and on an event that stop() sets.
class EventWaiter : public AcceptWaiter {
 public:
  // Owns both events from here on, but not the listener.
  EventWaiter(SOCKET listener, HANDLE acceptEvent, HANDLE stopEvent)
      : listener_(listener), acceptEvent_(acceptEvent), stopEvent_(stopEvent) {}
  ~EventWaiter() override {
    // Ends the event selection before its event is closed, which requires the listener to be open
    // still.
    WSAEventSelect(listener_, nullptr, 0);
    WSACloseEvent(acceptEvent_);
    CloseHandle(stopEvent_);
  }

  std::optional<Socket> next() override {
    // When both events are set, the wait reports the lowest index, so the stop event comes first
    // and wins over a waiting connection.
    const HANDLE events[2] = {stopEvent_, acceptEvent_};
    for (;;) {
      const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
      if (woken == WAIT_OBJECT_0) return std::nullopt;
      WSANETWORKEVENTS happened{};
      // Resets the accept event, and must do so before accept. If more connections are queued,
      // accept sets the event again; resetting it afterwards would erase that signal and leave
      // them waiting.
      WSAEnumNetworkEvents(listener_, acceptEvent_, &happened);
      const SOCKET connection = accept(listener_, nullptr, nullptr);
      if (connection == INVALID_SOCKET) {
        // The listener is non-blocking, so a client that has already gone leads back to the wait
        // instead of blocking in accept.
        if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
        Sleep(10);  // out of resources: give the connections in flight a moment to finish
        return kNoSocket;
      }
      // An accepted socket inherits the listener's event selection and non-blocking mode: undo both.
      WSAEventSelect(connection, nullptr, 0);
      // Blocking mode can be restored only after the event selection has been cancelled.
      // receiveSome and sendAll rely on it, because they treat "would block" as a failure.
      u_long blocking = 0;
      ioctlsocket(connection, FIONBIO, &blocking);
      // Keeps child processes from inheriting the connection and holding it open after
      // closeSocket.
      SetHandleInformation(reinterpret_cast<HANDLE>(connection), HANDLE_FLAG_INHERIT, 0);
      return static_cast<Socket>(connection);
    }
  }

  void stop() override { SetEvent(stopEvent_); }

 private:
  SOCKET listener_;
  HANDLE acceptEvent_;
  HANDLE stopEvent_;
};

}  // namespace

Result<std::unique_ptr<AcceptWaiter>> AcceptWaiter::create(Socket listener) {
  const HANDLE acceptEvent = WSACreateEvent();
  if (acceptEvent == WSA_INVALID_EVENT) return socketFailure(WSAGetLastError());
  // Besides arming the event, this switches the listener to non-blocking mode.
  if (WSAEventSelect(handleOf(listener), acceptEvent, FD_ACCEPT) != 0) {
    const int error = WSAGetLastError();
    WSACloseEvent(acceptEvent);
    return socketFailure(error);
  }
  // Manual reset, initially unset: once stop() sets it, it stays set, so every later next()
  // returns nothing.
  const HANDLE stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stopEvent == nullptr) {
    // Saved before the cleanup call can change it.
    const DWORD error = GetLastError();
    WSACloseEvent(acceptEvent);
    return socketFailure(static_cast<int>(error));
  }
  return std::unique_ptr<AcceptWaiter>(new EventWaiter(handleOf(listener), acceptEvent, stopEvent));
}

}  // namespace orivex::preview::net
