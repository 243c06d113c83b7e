#include "platform/console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orivex::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

namespace {
// The stop handler writes one byte to this pipe; wait() reads it. Signals are caught rather than
// waited for with sigwait: libraries linked into the program start threads that do not block them.
int gStopPipe[2] = {-1, -1};
}  // namespace

bool StopRequest::prepare(std::string& error) {
  if (gStopPipe[0] >= 0) return true;
  if (pipe2(gStopPipe, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  struct sigaction onStop {};
  onStop.sa_handler = [](int) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = write(gStopPipe[1], &stop, 1);
  };
  sigemptyset(&onStop.sa_mask);
  if (sigaction(SIGINT, &onStop, nullptr) != 0 || sigaction(SIGTERM, &onStop, nullptr) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

void StopRequest::wait() {
  char stop = 0;
  while (read(gStopPipe[0], &stop, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace orivex::platform
