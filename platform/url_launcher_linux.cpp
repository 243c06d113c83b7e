#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/url_launcher.h"

extern char** environ;

namespace orivex::platform {

namespace {

// Exit status of the middle process when the error number does not fit.
constexpr int kUnknownFailure = 125;

// Runs in the short-lived middle process: xdg-open goes into a session of its
// own, with the standard streams on /dev/null (so it holds no pipe of ours
// open) and default signal handling. Answers the spawn's error number.
int spawnHandler(const char* url) {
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
  pid_t handler = 0;
  return posix_spawnp(&handler, program, &actions, &attributes, arguments, environ);
}

}  // namespace

std::optional<std::string> launchUrl(const std::string& url) {
  // Double fork: the middle process starts xdg-open and exits at once, so the
  // handler is adopted by init and never becomes our zombie, and no SIGCHLD
  // handling of the rest of the process is touched.
  const pid_t middle = fork();
  if (middle < 0) return std::system_category().message(errno);
  if (middle == 0) {
    const int error = spawnHandler(url.c_str());
    _exit(error > 0 && error < kUnknownFailure ? error : error == 0 ? 0 : kUnknownFailure);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(middle, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) return std::nullopt;  // reaped elsewhere (SIGCHLD ignored): the outcome is unknown
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  if (WIFEXITED(status) && WEXITSTATUS(status) != kUnknownFailure) {
    return std::system_category().message(WEXITSTATUS(status));
  }
  return std::string("The program that opens addresses could not be started");
}

}  // namespace orivex::platform
