// The update installer on Windows: WinHTTP fetching from a loopback feed, minisign checks, and the
// replacement of a program file that is running.

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "host/update/update_installer.h"

namespace orivex::update {
namespace {

namespace fs = std::filesystem;

// Encodes with the standard alphabet and padding. An empty input gives an empty string.
std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the terminating NUL that sodium_bin2base64 writes, so the last
  // character is cut off: 3 bytes need a buffer of 5 and leave 4 characters.
  out.resize(out.size() - 1);
  return out;
}

// The size is passed explicitly because keys, ids and signatures may contain zero bytes, which
// would end a C string early.
std::string bytesOf(const unsigned char* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A minisign key made in-process (minisign itself does not run under Wine), in the file formats the
// minisign tool writes.
struct TestKey {
  unsigned char id[8];
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey[crypto_sign_SECRETKEYBYTES];

  TestKey() {
    randombytes_buf(id, sizeof(id));
    crypto_sign_keypair(publicKey, secretKey);
  }

  // The build setting: the Base64 text of the whole public key file.
  std::string setting() const {
    // The record is the two letters, 8 id bytes and 32 key bytes, 42 in all, which make 56 Base64
    // characters. The finished file is encoded once more below, so a reader of the setting has to
    // decode twice.
    std::string file = "untrusted comment: test key\n" + base64("Ed" + bytesOf(id, 8) + bytesOf(publicKey, 32)) + "\n";
    return base64(file);
  }

  // A signature file of `bytes` (BLAKE2b-prehashed, as minisign signs by default).
  std::string sign(std::string_view bytes, const std::string& trustedComment) const {
    unsigned char hash[64];
    // The signature covers this 64-byte unkeyed hash and not the bytes themselves. The "ED" in the
    // record below tells a verifier so; a signature over the plain bytes would carry "Ed".
    crypto_generichash(hash, sizeof(hash), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
    unsigned char signature[64];
    crypto_sign_detached(signature, nullptr, hash, sizeof(hash), secretKey);
    // The second signature covers the first signature followed by the trusted comment. Editing the
    // comment, or pairing it with another signature, therefore makes the global signature fail to
    // verify.
    std::string signedComment = bytesOf(signature, 64) + trustedComment;
    unsigned char global[64];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(signedComment.data()),
                         signedComment.size(), secretKey);
    return "untrusted comment: test signature\n" + base64("ED" + bytesOf(id, 8) + bytesOf(signature, 64)) + "\n" +
           "trusted comment: " + trustedComment + "\n" + base64(bytesOf(global, 64)) + "\n";
  }
};

// A small HTTP/1.0 server on 127.0.0.1 serving fixed answers, one connection at a time.
class LoopbackServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    std::string location;
  };

  // The address leaves the port at 0, so the system picks a free one, and getsockname reads it
  // back for url(). The socket listens before the thread starts, so a request made right after
  // construction waits in the queue and is not refused.
  LoopbackServer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int length = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    // The order matters: the thread is usually blocked in accept(), and closing the listener makes
    // that call fail so that serve() returns. Joining before the close would wait forever.
    stopping_ = true;
    closesocket(listener_);
    thread_.join();
    WSACleanup();
  }

  // The map has no lock and the server thread reads it while answering, so set answers only while
  // no request is under way. A second answer for the same path replaces the first.
  void answer(const std::string& path, Answer reply) { answers_[path] = std::move(reply); }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int requests() const { return requests_; }

 private:
  void serve() {
    while (!stopping_) {
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      std::string request;
      char buffer[4096];
      // TCP may deliver the request in pieces, so reading goes on until the blank line that ends
      // the headers. A request body is not looked at.
      while (request.find("\r\n\r\n") == std::string::npos) {
        int got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        request.append(buffer, got);
      }
      ++requests_;
      // The path lies between the first two spaces: in "GET /release.exe HTTP/1.1" it starts at 4,
      // the next space is at 16, and 12 characters are taken.
      std::size_t start = request.find(' ') + 1;
      std::string path = request.substr(start, request.find(' ', start) - start);
      auto found = answers_.find(path);
      // The answer is copied, and a path that was never set gets a 404, which the tests use for a
      // missing feed.
      Answer reply = found != answers_.end() ? found->second : Answer{404, "missing", ""};
      std::string head = "HTTP/1.0 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                         std::to_string(reply.body.size()) + "\r\n";
      if (!reply.location.empty()) head += "Location: " + reply.location + "\r\n";
      std::string whole = head + "Connection: close\r\n\r\n" + reply.body;
      send(client, whole.data(), static_cast<int>(whole.size()), 0);
      shutdown(client, SD_SEND);
      closesocket(client);
    }
  }

  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
  // Atomic because the test thread and the server thread both use these two values.
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::map<std::string, Answer> answers_;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A null module handle means the running executable, so the sleeper program is looked for beside
// the test program itself.
fs::path ownFolder() {
  wchar_t buffer[MAX_PATH];
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return fs::path(buffer).parent_path();
}

// Each test gets its own key, server and folder, with a program file at version 1.3.4 that the
// published 1.4.0 is meant to replace.
class WindowsUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    // The process id keeps test programs running at the same time apart. Ids are reused, so a
    // folder left by an earlier run is removed first.
    folder = fs::temp_directory_path() / ("orivex-update-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The program file is a real program, so the test can run it while the update replaces it.
    fs::copy_file(ownFolder() / "update_test_sleeper.exe", folder / "orivex-studio.exe");
    settings.publicKey = key.setting();
    settings.currentVersion = "1.3.4";
    settings.platformKey = "windows-x86_64";
    settings.executable = folder / "orivex-studio.exe";
    settings.feedUrl = server.url("/updates/latest.json");
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a file that is still held cannot turn
    // clean-up into a test failure.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Sets both the download and the feed that points to it. The signature file is text of several
  // lines and is Base64-encoded as a whole to fit one JSON string.
  void publish(const std::string& version, const std::string& download, const std::string& signature) {
    server.answer("/release.exe", {200, download, ""});
    Json feed = {{"version", version},
                 {"notes", "Faster export"},
                 {"platforms", {{"windows-x86_64", {{"url", server.url("/release.exe")}, {"signature", base64(signature)}}}}}};
    server.answer("/updates/latest.json", {200, feed.dump(), ""});
  }

  // Lists everything in the folder except the program file, so a temporary or set-aside file that
  // an install left there shows up.
  std::vector<fs::path> leftovers() const {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename() != "orivex-studio.exe") names.push_back(entry.path().filename());
    }
    return names;
  }

  TestKey key;
  LoopbackServer server;
  UpdateSettings settings;
  fs::path folder;
};

TEST_F(WindowsUpdate, ReplacesTheRunningProgramWithTheSignedRelease) {
  const std::string release = "the new build";
  publish("1.4.0", release, key.sign(release, "orivex-studio 1.4.0 windows-x86_64"));

  auto offered = checkForUpdate(settings);
  ASSERT_TRUE(offered.ok()) << offered.error();
  ASSERT_TRUE(offered.value().has_value());
  EXPECT_EQ(offered.value()->version, "1.4.0");
  EXPECT_EQ(offered.value()->notes, "Faster export");

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION running{};
  // CreateProcessW may write to its command line, so it gets a mutable buffer. The quotes keep a
  // path with spaces together as one argument.
  std::wstring commandLine = L"\"" + settings.executable.wstring() + L"\"";
  ASSERT_TRUE(CreateProcessW(settings.executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &running));
  // The program is still running here, and Windows does not let the file of a running program
  // simply be overwritten.
  Outcome installed = installUpdate(settings, *offered.value());
  // The process is ended before the outcome is asserted, because a failed ASSERT leaves the test
  // at once and would keep it running. TerminateProcess does not wait for the end, hence the wait
  // of up to 5 seconds.
  TerminateProcess(running.hProcess, 0);
  WaitForSingleObject(running.hProcess, 5000);
  CloseHandle(running.hThread);
  CloseHandle(running.hProcess);

  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(readFile(settings.executable), release);
}

TEST_F(WindowsUpdate, RefusesWhatIsNotTheSignedReleaseAndLeavesNothingBehind) {
  const std::string original = readFile(settings.executable);
  // Has its own random id and key pair, so its signature is well formed but does not belong to the
  // configured public key.
  TestKey stranger;
  struct Case {
    const char* what;
    std::string download;
    std::string signature;
    // Empty when any refusal will do; otherwise the exact message expected.
    std::string error;
  };
  const std::string release = "the new build";
  const std::vector<Case> cases = {
      {"bytes changed after signing", "the new build, changed", key.sign(release, "orivex-studio 1.4.0 windows-x86_64"), ""},
      {"another key", release, stranger.sign(release, "orivex-studio 1.4.0 windows-x86_64"), ""},
      {"signed for Linux", release, key.sign(release, "orivex-studio 1.4.0 linux-x86_64"),
       "The update is signed for linux-x86_64, not for windows-x86_64"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    publish("1.4.0", test.download, test.signature);
    // The update is built by hand, so installUpdate is tested on its own, without checkForUpdate
    // before it.
    AvailableUpdate update{"1.4.0", "", "", server.url("/release.exe"), base64(test.signature)};
    Outcome installed = installUpdate(settings, update);
    ASSERT_FALSE(installed.ok());
    if (!test.error.empty()) {
      EXPECT_EQ(installed.error(), test.error);
    }
    // The cases share one folder, so this also shows that the next case starts from the untouched
    // program.
    EXPECT_EQ(readFile(settings.executable), original);
    EXPECT_TRUE(leftovers().empty());
  }
}

TEST_F(WindowsUpdate, FollowsRedirectsToHttpsOnlyAndNamesHttpErrors) {
  const std::string release = "the new build";
  const std::string signature = key.sign(release, "orivex-studio 1.4.0 windows-x86_64");
  // The redirect leads to a correctly signed release on the same server, so only the plain http
  // address is left as a reason to refuse it.
  server.answer("/moved.exe", {302, "", server.url("/release.exe")});
  server.answer("/release.exe", {200, release, ""});

  AvailableUpdate moved{"1.4.0", "", "", server.url("/moved.exe"), base64(signature)};
  Outcome installed = installUpdate(settings, moved);
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error(), "Could not download " + moved.url + ": Redirected to an address that is not https");

  // No answer is set for this path, so the server replies with its default 404.
  settings.feedUrl = server.url("/nothing-here.json");
  auto missing = checkForUpdate(settings);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Could not download " + settings.feedUrl + ": The requested URL returned error: 404");
  EXPECT_TRUE(leftovers().empty());
}

}  // namespace
}  // namespace orivex::update
