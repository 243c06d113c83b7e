#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "store/test_support.h"

// Keys and signatures made by Debian's minisign program, and a feed server on loopback, for the update tests.
namespace orivex::update::testing {

using store::testing::readFile;
using store::testing::TempDir;
using store::testing::writeFile;

namespace fs = std::filesystem;

inline int freeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

inline bool accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// A static file server on loopback (python3 -m http.server) serving one folder; it logs each request
// it answers to `log` (by default nowhere).
class LoopbackFeed {
 public:
  explicit LoopbackFeed(const fs::path& folder, const fs::path& log = "/dev/null") : port_(freeLoopbackPort()) {
    pid_ = ::fork();
    if (pid_ == 0) {
      std::string port = std::to_string(port_);
      FILE* quiet = std::freopen(log.c_str(), "w", stderr);
      (void)quiet;
      quiet = std::freopen("/dev/null", "w", stdout);
      ::execlp("python3", "python3", "-m", "http.server", port.c_str(), "--bind", "127.0.0.1", "--directory",
               folder.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int attempt = 0; attempt < 200 && !accepts(port_); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~LoopbackFeed() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int port_;
  pid_t pid_ = -1;
};

inline std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

inline std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

struct KeyPair {
  std::filesystem::path publicFile;
  std::filesystem::path secretFile;
  // The build setting's form: the Base64 text of the whole public key file.
  std::string setting() const { return base64(readFile(publicFile)); }
};

// A new key pair without a password (minisign -G -W).
inline KeyPair makeKeyPair(const std::filesystem::path& dir, const std::string& name) {
  KeyPair pair{dir / (name + ".pub"), dir / (name + ".key")};
  run("minisign -G -W -f -p " + shellQuote(pair.publicFile.string()) + " -s " + shellQuote(pair.secretFile.string()));
  return pair;
}

// Signs a file; returns the signature file's text. Prehashed by default, the legacy form on request. The
// trusted comment names the release the installer tests offer.
inline std::string sign(const KeyPair& key, const std::filesystem::path& file, bool legacy = false,
                        const std::string& trustedComment = "orivex-studio 1.4.0 linux-x86_64") {
  std::filesystem::path signature = file.string() + ".minisig";
  run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + shellQuote(key.secretFile.string()) + " -m " +
      shellQuote(file.string()) + " -x " + shellQuote(signature.string()) + " -t " + shellQuote(trustedComment));
  return readFile(signature);
}

}  // namespace orivex::update::testing
