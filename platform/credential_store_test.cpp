// The credential store against a session bus whose Secret Service owns its name but never answers.

#include "platform/credential_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace orivex::platform {
namespace {

// A child process whose standard output the test reads line by line.
struct Child {
  // The defaults stand for a child that never started: readLine() then returns an empty string and
  // stop() does nothing.
  pid_t pid = -1;
  FILE* output = nullptr;

  static Child start(const std::vector<std::string>& command) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(pipeEnds[1], STDOUT_FILENO);
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
      // The pointers borrow from the command's strings, which stay alive until exec replaces the
      // process. If exec fails, the child exits with 127, its end of the pipe closes and the
      // parent reads an empty line.
      std::vector<char*> argv;
      for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    return {pid, ::fdopen(pipeEnds[0], "r")};
  }

  // Returns an empty string at end of output too, so a caller cannot tell that from a blank line.
  std::string readLine() const {
    char line[1024] = {0};
    if (output == nullptr || std::fgets(line, sizeof line, output) == nullptr) return "";
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }

  // Waiting after the signal reaps the child so that no zombie remains. The reset fields make a
  // second stop harmless.
  void stop() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    if (output != nullptr) std::fclose(output);
    pid = -1;
    output = nullptr;
  }
};

class StalledKeyring : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The order matters: the bus prints its address on standard output, and the address must be in
    // the environment before the keyring starts, as the child inherits it. The "ready" line then
    // holds the tests back until the keyring is up.
    bus = Child::start({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
    const std::string address = bus.readLine();
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    keyring = Child::start({ORIVEX_STALLED_KEYRING});
    ASSERT_EQ(keyring.readLine(), "ready");
  }

  static void TearDownTestSuite() {
    // The keyring goes first, while the bus it is connected to still runs.
    keyring.stop();
    bus.stop();
  }

  static Child bus, keyring;
};

Child StalledKeyring::bus, StalledKeyring::keyring;

// Without a limit of its own the library waits 25 s for each call and then reports its D-Bus timeout.
TEST_F(StalledKeyring, EveryCallGivesUpAtItsTimeoutWithAClearText) {
  using namespace std::chrono_literals;
  const std::string expected = "The system credential store did not answer within 1 second";
  struct Case {
    const char* name;
    CredentialOutcome outcome;
  };
  // The calls run one after another while the array is filled. The last read shows that earlier
  // cancelled calls do not disturb a later one.
  const Case cases[] = {
      {"read", readCredential("orivex-test", "owner", 300ms)},
      {"write", writeCredential("orivex-test", "owner", "secret", 300ms)},
      {"delete", deleteCredential("orivex-test", "owner", 300ms)},
      {"read again", readCredential("orivex-test", "owner", 300ms)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.outcome.ok) << c.name;
    EXPECT_EQ(c.outcome.error, expected) << c.name;
    EXPECT_FALSE(c.outcome.secret.has_value()) << c.name;
  }
  // The text rounds up, so 2.5 seconds is reported as 3.
  EXPECT_EQ(readCredential("orivex-test", "owner", 2500ms).error,
            "The system credential store did not answer within 3 seconds");
}

// Uses no fixture and thus no bus of its own, because the names are checked before the store is
// contacted.
TEST(CredentialNames, EmptyNamesAreRefusedWithoutAskingTheStore) {
  EXPECT_EQ(readCredential("", "owner").error, "Credential service name is empty");
  EXPECT_EQ(writeCredential("orivex-test", "", "secret").error, "Credential account name is empty");
}

}  // namespace
}  // namespace orivex::platform
