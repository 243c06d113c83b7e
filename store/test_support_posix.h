#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/test_support.h"

// POSIX-only helpers for tests of the store and the commands: child processes and the executable
// run with a home of its own.
namespace orivex::store::testing {

// Runs work in a child process and answers the text it produced, or nothing
// when the child did not finish: an alarm ends a child that hangs (reading a
// FIFO, say), so a hang shows as a failed check instead of a stuck suite.
inline std::optional<std::string> finishesWithAlarm(const std::function<std::string()>& work) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    ::alarm(20);
    // Reading a device such as /dev/zero without end fails here instead of
    // taking the machine's memory.
    const rlimit memory{std::uint64_t{2} << 30, std::uint64_t{2} << 30};
    ::setrlimit(RLIMIT_AS, &memory);
    const std::string text = work();
    const char* data = text.data();
    for (std::size_t left = text.size(); left > 0;) {
      const ssize_t written = ::write(pipeFds[1], data, left);
      if (written <= 0) ::_exit(1);
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// The executable under test (env ORIVEX_BINARY, set by CTest).
inline std::filesystem::path binaryPath() {
  const char* path = std::getenv("ORIVEX_BINARY");
  return path != nullptr && *path != '\0' ? std::filesystem::path(path) : std::filesystem::path("build/orivex-studio");
}

// A home of its own for the executable: HOME and the XDG folders point into
// a temporary folder, so nothing touches the real home.
class FakeHome {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path documents() const { return dir_.path() / "Documents"; }
  std::filesystem::path projects() const { return documents() / "Orivex Studio" / "Projects"; }

  struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
  };

  // Starts the executable with args; stdin comes from stdinFile when given.
  // Answers the child's process id; the child's output goes to files in the home.
  pid_t start(const std::vector<std::string>& args, const std::filesystem::path& stdinFile = {}) const {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setenv("HOME", path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (path() / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (path() / ".local" / "share").c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    const auto redirect = [](const std::filesystem::path& file, int target, int flags) {
      const int fd = ::open(file.c_str(), flags, 0644);
      if (fd < 0 || ::dup2(fd, target) < 0) ::_exit(127);
      ::close(fd);
    };
    if (!stdinFile.empty()) redirect(stdinFile, 0, O_RDONLY);
    redirect(path() / "stdout.txt", 1, O_WRONLY | O_CREAT | O_TRUNC);
    redirect(path() / "stderr.txt", 2, O_WRONLY | O_CREAT | O_TRUNC);
    const std::string binary = binaryPath().string();
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }

  Run run(const std::vector<std::string>& args, const std::filesystem::path& stdinFile = {}) const {
    const pid_t pid = start(args, stdinFile);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Run result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(path() / "stdout.txt");
    result.err = readFile(path() / "stderr.txt");
    return result;
  }

  // `orivex-studio invoke NAME JSON`.
  Run invoke(const std::string& name, const std::string& json) const { return run({"invoke", name, json}); }

 private:
  TempDir dir_;
};

}  // namespace orivex::store::testing
