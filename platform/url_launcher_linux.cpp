#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/url_launcher.h"

extern char** environ;

namespace orivex::platform {

namespace {

// Exit status of the middle process when the error number does not fit.
constexpr int kUnknownFailure = 125;
// How long the handler's own exit status is awaited. xdg-open hands the
// address to the browser and ends at once; one still running after this keeps
// a browser in the foreground, which counts as opened.
constexpr int kHandlerWaitMs = 2000;

// What the watcher tells the caller through the pipe.
struct Outcome {
  enum Kind : int { kStarted = 0, kSpawnFailed = 1, kHandlerFailed = 2 } kind;
  int code;  // the spawn's error number, or the handler's exit status (-1: killed by a signal)
};

// Runs in the watcher: xdg-open goes into a session of its own, with the
// standard streams on /dev/null (so it holds no pipe of ours open) and default
// signal handling. Answers the spawn's error number and the handler's id.
int spawnHandler(const char* url, pid_t& handler) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0 || posix_spawnattr_init(&attributes) != 0) return ENOMEM;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  char program[] = "xdg-open";
  char* const arguments[] = {program, const_cast<char*>(url), nullptr};
  return posix_spawnp(&handler, program, &actions, &attributes, arguments, environ);
}

// The watcher (adopted by init) starts the handler, waits for its exit status
// and writes the outcome to `report`; it never returns.
[[noreturn]] void watchHandler(const char* url, int report) {
  signal(SIGCHLD, SIG_DFL);
  pid_t handler = 0;
  Outcome outcome{Outcome::kStarted, 0};
  const int error = spawnHandler(url, handler);
  if (error != 0) {
    outcome = {Outcome::kSpawnFailed, error};
  } else {
    int status = 0;
    pid_t waited;
    do {
      waited = waitpid(handler, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited == handler && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      outcome = {Outcome::kHandlerFailed, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
  }
  [[maybe_unused]] const ssize_t written = write(report, &outcome, sizeof outcome);
  _exit(0);
}

// The watcher's outcome, or nothing when none came within the wait (still running, or no word).
std::optional<Outcome> awaitOutcome(int report) {
  Outcome outcome{};
  pollfd watch{report, POLLIN, 0};
  int ready;
  do {
    ready = poll(&watch, 1, kHandlerWaitMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return std::nullopt;
  ssize_t got;
  do {
    got = read(report, &outcome, sizeof outcome);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof outcome)) return std::nullopt;
  return outcome;
}

}  // namespace

std::optional<std::string> launchUrl(const std::string& url) {
  // Double fork: the middle process starts the watcher and exits at once, so the
  // watcher (which waits for xdg-open's exit status) is adopted by init, nothing
  // becomes our zombie, and no SIGCHLD handling of the rest of the process is
  // touched. The watcher reports through a pipe.
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return std::system_category().message(errno);
  const pid_t middle = fork();
  if (middle < 0) {
    const int error = errno;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return std::system_category().message(error);
  }
  if (middle == 0) {
    close(pipeEnds[0]);
    const pid_t watcher = fork();
    if (watcher == 0) watchHandler(url.c_str(), pipeEnds[1]);
    _exit(watcher < 0 ? (errno > 0 && errno < kUnknownFailure ? errno : kUnknownFailure) : 0);
  }
  close(pipeEnds[1]);
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(middle, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited == middle && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    close(pipeEnds[0]);
    if (WEXITSTATUS(status) != kUnknownFailure) return std::system_category().message(WEXITSTATUS(status));
    return std::string("The program that opens addresses could not be started");
  }
  const std::optional<Outcome> outcome = awaitOutcome(pipeEnds[0]);
  close(pipeEnds[0]);
  if (!outcome || outcome->kind == Outcome::kStarted) return std::nullopt;
  if (outcome->kind == Outcome::kSpawnFailed) return std::system_category().message(outcome->code);
  return std::string("The program that opens addresses failed") +
         (outcome->code >= 0 ? " (exit status " + std::to_string(outcome->code) + ")" : "");
}

}  // namespace orivex::platform
