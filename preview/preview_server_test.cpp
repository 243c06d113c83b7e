/*
 * Tests the preview server over real loopback connections, mostly by comparing complete answers,
 * headers included, with expected text. One fixture starts the server with default limits on a
 * small package; the other leaves the limits to the test, so that deadlines and the connection cap
 * can be reached. Slow clients trickle bytes from a thread of their own while the test thread
 * sends normal requests or watches for the server to close them. The last test hands an accepted
 * socket straight to serveConnection, with no server running.
 */
#include "preview/preview_server.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/command_records.h"
#include "preview/test_support.h"

namespace orivex::preview {
namespace {

namespace fs = std::filesystem;
using testing::roundTrip;
using testing::get;
using testing::hostHeader;
using testing::kMethodNotAllowed;
using testing::kMisdirected;
using testing::kNotFound;
using testing::okHead;

// The served root lies one level below the temporary directory, so secret.txt is its sibling and a
// single ".." step would reach it. The server is declared after temp and is therefore destroyed
// before it.
class PreviewServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = temp.path() / "package";
    testing::writeFile(root / "index.html", index);
    testing::writeFile(root / "assets" / "a b.jpg", "jpeg bytes");
    testing::writeFile(root / "assets" / "PHOTO.JPG", "photo");
    testing::writeFile(root / "page.htm", "old page");
    testing::writeFile(root / "empty.json", "");
    // The byte 0xFF cannot occur in UTF-8. Where file names are plain bytes this file does exist,
    // yet the request for /%ff.txt further down must get the not-found answer.
    testing::writeFile(root / "\xFF.txt", "not utf-8 name");
    testing::writeFile(temp.path() / "secret.txt", "secret");
    Result<std::unique_ptr<PreviewServer>> started = PreviewServer::start(root);
    // A fatal failure in SetUp keeps the test body from running, so no test reaches a null server.
    ASSERT_TRUE(started.ok()) << started.error().displayText();
    server = std::move(started).value();
    port = server->port();
  }

  testing::TempDir temp;
  fs::path root;
  const std::string index = "<!doctype html><title>Tour</title>";
  std::unique_ptr<PreviewServer> server;
  std::uint16_t port = 0;
};

TEST_F(PreviewServerTest, AnswersTheAddressOnLoopback) {
  EXPECT_NE(port, 0);
  EXPECT_EQ(server->address(), "http://127.0.0.1:" + std::to_string(port) + "/");
}

TEST_F(PreviewServerTest, ServesFilesWithExactHeaders) {
  EXPECT_EQ(get(port, "/"), okHead("text/html; charset=utf-8", index.size()) + index);
  // The query and the fragment must be cut off before the file is looked up.
  EXPECT_EQ(get(port, "/index.html?x=1#top"), okHead("text/html; charset=utf-8", index.size()) + index);
  EXPECT_EQ(get(port, "/assets/a%20b.jpg"), okHead("image/jpeg", 10) + "jpeg bytes");
  // The type is chosen without regard to the extension's case, while the file name itself is
  // requested exactly as stored.
  EXPECT_EQ(get(port, "/assets/PHOTO.JPG"), okHead("image/jpeg", 5) + "photo");
  // Only the extension decides: .htm is not treated as .html and falls back to the generic binary
  // type.
  EXPECT_EQ(get(port, "/page.htm"), okHead("application/octet-stream", 8) + "old page");
  EXPECT_EQ(get(port, "/empty.json"), okHead("application/json; charset=utf-8", 0));
}

TEST_F(PreviewServerTest, HeadAnswersHeadersOnly) {
  EXPECT_EQ(roundTrip(port, "HEAD /index.html HTTP/1.1\r\n" + hostHeader(port) + "\r\n"),
            okHead("text/html; charset=utf-8", index.size()));
  // The last nine bytes of kNotFound are its body; without them the head remains, which is what
  // HEAD must return for a missing file too.
  EXPECT_EQ(roundTrip(port, "HEAD /missing HTTP/1.1\r\n" + hostHeader(port) + "\r\n"),
            kNotFound.substr(0, kNotFound.size() - 9));
}

TEST_F(PreviewServerTest, OtherMethodsAre405WithBody) {
  // The POST carries three body bytes after its headers. Closing a TCP socket with unread input
  // can reset the connection and lose the answer, so this case also checks that the 405 arrives
  // whole. Lower-case "get" is refused because method names are case-sensitive.
  for (const std::string& request : {"POST / HTTP/1.1\r\n" + hostHeader(port) + "Content-Length: 3\r\n\r\nabc",
                                    "OPTIONS / HTTP/1.1\r\n" + hostHeader(port) + "\r\n",
                                    "get / HTTP/1.1\r\n" + hostHeader(port) + "\r\n",
                                    "PUT /index.html HTTP/1.1\r\n" + hostHeader(port) + "\r\n"}) {
    EXPECT_EQ(roundTrip(port, request), kMethodNotAllowed) << request;
  }
}

TEST_F(PreviewServerTest, AnswersOnlyRequestsNamingItselfAsHost) {
  const std::string own = std::to_string(port);
  // A valid port that is not the server's: 5000 gives 5001, but 65535 gives 1 because 65536 is out
  // of range.
  const std::string other = std::to_string(port == 65535 ? 1 : port + 1);
  const std::string page = okHead("text/html; charset=utf-8", index.size()) + index;
  const std::pair<std::string, std::string> cases[] = {
      {"Host: 127.0.0.1:" + own + "\r\n", page},
      {"Host: localhost:" + own + "\r\n", page},
      {"host:LocalHost:" + own + " \r\n", page},
      {"HOST: \t127.0.0.1:" + own + "\n", page},
      {"", kMisdirected},
      {"Host: attacker.example:" + own + "\r\n", kMisdirected},
      {"Host: 127.0.0.1.nip.io:" + own + "\r\n", kMisdirected},
      {"Host: localhost.:" + own + "\r\n", kMisdirected},
      {"Host: 127.0.0.1\r\n", kMisdirected},
      {"Host: localhost\r\n", kMisdirected},
      {"Host: 127.0.0.1:" + other + "\r\n", kMisdirected},
      {"Host: 127.0.0.1:0" + own + "\r\n", kMisdirected},
      {"Host: [::1]:" + own + "\r\n", kMisdirected},
      {"Host: 127.1:" + own + "\r\n", kMisdirected},
      {"Host:\r\n", kMisdirected},
      {"Host: 127.0.0.1:" + own + "\r\nHost: attacker.example\r\n", kMisdirected},
      {"X-Host: 127.0.0.1:" + own + "\r\n", kMisdirected},
  };
  for (const auto& [headers, answer] : cases) {
    EXPECT_EQ(roundTrip(port, "GET / HTTP/1.1\r\n" + headers + "\r\n"), answer) << headers;
  }
  // A refusal keeps its body for HEAD and comes before the method check.
  EXPECT_EQ(roundTrip(port, "HEAD / HTTP/1.1\r\nHost: attacker.example:" + own + "\r\n\r\n"), kMisdirected);
  EXPECT_EQ(roundTrip(port, "POST / HTTP/1.1\r\nHost: attacker.example:" + own + "\r\n\r\n"), kMisdirected);
}

TEST_F(PreviewServerTest, LowerCasePercentEscapesAreDecodedAsUpperCase) {
  // The bytes C3 A9 are the UTF-8 form of one accented letter, so both %C3%A9 and %c3%a9 must
  // decode to this file's name.
  testing::writeFile(root / "assets" / pathFromText("caf\xC3\xA9.jpg"), "cafe");
  // Each pair is the same target with upper-case and lower-case escapes. An escaped slash acts as
  // a separator, so the second pair finds the same file as the first; the last two pairs decode to
  // paths that climb out of the root.
  const std::pair<std::string, std::string> pairs[] = {
      {"/assets/caf%C3%A9.jpg", "/assets/caf%c3%a9.jpg"},
      {"/assets%2Fcaf%C3%A9.jpg", "/assets%2fcaf%c3%a9.jpg"},
      {"/assets%2FPHOTO%2EJPG", "/assets%2fPHOTO%2eJPG"},
      {"/%2E%2E%2Fsecret.txt", "/%2e%2e%2fsecret.txt"},
      {"/assets%5C..%5C..%5Csecret.txt", "/assets%5c..%5c..%5csecret.txt"},
  };
  // Matched to pairs by index, so an entry added to one array needs its partner in the other.
  const std::string expected[] = {okHead("image/jpeg", 4) + "cafe", okHead("image/jpeg", 4) + "cafe",
                                  okHead("image/jpeg", 5) + "photo", kNotFound, kNotFound};
  for (std::size_t i = 0; i < std::size(pairs); ++i) {
    EXPECT_EQ(get(port, pairs[i].first), expected[i]) << pairs[i].first;
    EXPECT_EQ(get(port, pairs[i].second), expected[i]) << pairs[i].second;
  }
}

TEST_F(PreviewServerTest, NeverServesAFileOutsideTheRoot) {
  const std::string secretPath = (temp.path() / "secret.txt").string();
  // Every refusal gives the same 404, whether the target leaves the root, names a directory or is
  // malformed. %C0%AE is an overlong, invalid UTF-8 form of a dot, and %00 would end a C string
  // right after index.html. On POSIX, substr(1) drops the leading slash that %2F or %5C then
  // replaces.
  const std::string targets[] = {
      "/../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E%2Fsecret.txt",
      "/..%5Csecret.txt",
      "/..\\secret.txt",
      "/assets/../../secret.txt",
      "/C:/Windows/win.ini",
      "/c:secret.txt",
      "/" + secretPath,
      "//" + secretPath,
      "/%2F" + secretPath.substr(1),
      "/%5C" + secretPath.substr(1),
      "/%ff.txt",
      "/%C0%AE%C0%AE/secret.txt",
      "/index.html%00.png",
      "/assets/",
      "/assets",
      "/missing.html",
      "/%zz",
  };
  for (const std::string& target : targets) {
    EXPECT_EQ(get(port, target), kNotFound) << target;
  }
}

TEST_F(PreviewServerTest, ClosesWithoutAnswerOnUnreadableRequestLines) {
  // A raw byte that is not UTF-8 ends the connection without a status, unlike the escaped %ff,
  // which is answered with 404.
  EXPECT_EQ(roundTrip(port, "GET /\xFF HTTP/1.1\r\n\r\n"), "");
  EXPECT_EQ(roundTrip(port, "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n"), "");
  // Header lines are bounded as well as the request line: 9000 letters in either one end the
  // connection.
  EXPECT_EQ(roundTrip(port, "GET / HTTP/1.1\r\nX-Long: " + std::string(9000, 'b') + "\r\n\r\n"), "");
  EXPECT_EQ(roundTrip(port, "", true), "");
}

TEST_F(PreviewServerTest, ARequestLineEndedByTheStreamIsComplete) {
  // Answered (not closed silently), though without a Host it is refused.
  EXPECT_EQ(roundTrip(port, "GET /assets/PHOTO.JPG", true), testing::kMisdirected);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port);
  // The Host line has no line ending here; the end of the stream completes it. In the next request
  // the line is ended, and the end of the stream stands in for the blank line.
  EXPECT_EQ(roundTrip(port, "GET /assets/PHOTO.JPG HTTP/1.0\n" + host, true), okHead("image/jpeg", 5) + "photo");
  EXPECT_EQ(roundTrip(port, "GET /assets/PHOTO.JPG HTTP/1.0\n" + host + "\n", true), okHead("image/jpeg", 5) + "photo");
}

TEST_F(PreviewServerTest, ASilentClientDoesNotHoldOthers) {
  std::vector<net::Socket> silent;
  for (int i = 0; i < 4; ++i) silent.push_back(testing::connectLoopback(port));
  const net::Socket halfway = testing::connectLoopback(port);
  // Stops in the middle of the request line, so this connection stays open waiting for more while
  // the next request has to be answered.
  net::sendAll(halfway, "GET /ind");
  EXPECT_EQ(get(port, "/assets/PHOTO.JPG"), okHead("image/jpeg", 5) + "photo");
  for (net::Socket socket : silent) net::closeSocket(socket);
  net::closeSocket(halfway);
}

TEST_F(PreviewServerTest, ParallelRequestsAreAllAnswered) {
  // Sized before the threads start and not resized afterwards, so each thread can write its own
  // element without a lock. The elements are read only after the joins.
  std::vector<std::string> answers(16);
  std::vector<std::thread> clients;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    clients.emplace_back([&, i] { answers[i] = get(port, "/"); });
  }
  for (std::thread& client : clients) client.join();
  for (const std::string& answer : answers) EXPECT_EQ(answer, okHead("text/html; charset=utf-8", index.size()) + index);
}

TEST_F(PreviewServerTest, RepointingKeepsThePortAndServesTheNewRoot) {
  const fs::path second = temp.path() / "second";
  testing::writeFile(second / "index.html", "second");
  server->setRoot(second);
  EXPECT_EQ(server->root(), second);
  EXPECT_EQ(get(port, "/"), okHead("text/html; charset=utf-8", 6) + "second");
  // This file exists only under the first root, so finding it would mean the old root is still
  // being served.
  EXPECT_EQ(get(port, "/assets/PHOTO.JPG"), kNotFound);
}

// Connections that send one byte every 200 ms and never finish their request
// (or, after a whole request sent at once, never stop sending).
class SlowClients {
 public:
  // All sockets are connected, and atOnce is sent, before the sender thread starts. After that
  // sockets_ does not change, so both threads may read it without a lock. The count must not
  // exceed the 64 slots of closed_.
  SlowClients(std::uint16_t port, int count, const std::string& atOnce = "") {
    for (int i = 0; i < count; ++i) {
      sockets_.push_back(testing::connectLoopback(port));
      net::sendAll(sockets_.back(), atOnce);
    }
    sender_ = std::thread([this] {
      // No line ending follows the X-Slow value, so the request stays incomplete. Its 1034 bytes
      // at 200 ms each last more than 200 seconds, well beyond the 60-second bounds the tests use.
      const std::string request = "GET /index.html HTTP/1.1\r\nX-Slow: " + std::string(1000, 'z');
      for (std::size_t sent = 0; !stop_ && sent < request.size(); ++sent) {
        for (std::size_t i = 0; i < sockets_.size(); ++i) {
          // A send to a connection the peer has closed may still succeed once and only draw a
          // reset; a later send then fails. The flag can therefore lag behind the actual close by
          // a round or more.
          if (!closed_[i] && !net::sendAll(sockets_[i], std::string_view(&request[sent], 1))) closed_[i] = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
  }
  ~SlowClients() {
    stop_ = true;
    // The sender must have ended before the sockets are closed, or it could write to a descriptor
    // number that has been reused.
    sender_.join();
    for (net::Socket socket : sockets_) net::closeSocket(socket);
  }
  // True once the server has closed every one of them (or the bound has passed: false).
  bool allCutOffWithin(std::chrono::seconds bound) {
    // One deadline covers all the sockets together, not each in turn.
    const auto end = std::chrono::steady_clock::now() + bound;
    for (net::Socket socket : sockets_) {
      for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || net::waitReadable(socket, left) != net::Wait::Ready) return false;
        char byte;
        // Any answer bytes are read and dropped one at a time until the stream ends.
        if (net::receiveSome(socket, &byte, 1) <= 0) break;  // closed or reset by the server
      }
    }
    return true;
  }
  // True once the server has closed every one of them for good (their sends fail).
  bool allClosedWithin(std::chrono::seconds bound) const {
    // Watches the sender's flags instead of reading: an end of stream shows only that the server
    // stopped sending, whereas a failed send shows that it no longer receives.
    for (const auto end = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < end;) {
      bool all = true;
      for (std::size_t i = 0; i < sockets_.size(); ++i) all = all && closed_[i];
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool anyCutOff() const {
    for (const auto& closed : closed_) {
      if (closed) return true;
    }
    return false;
  }

 private:
  std::vector<net::Socket> sockets_;
  // A fixed array because atomics cannot be moved, which a growing vector would require. Unused
  // slots stay false, so anyCutOff can scan all of them.
  std::array<std::atomic<bool>, 64> closed_{};
  std::atomic<bool> stop_{false};
  std::thread sender_;
};

// The server does not exist until the test calls start with its limits, so that call has to come
// first.
class SlowClientTest : public ::testing::Test {
 protected:
  void start(ServerLimits limits) {
    testing::writeFile(temp.path() / "index.html", "tour");
    Result<std::unique_ptr<PreviewServer>> started = PreviewServer::start(temp.path(), 0, limits);
    ASSERT_TRUE(started.ok()) << started.error().displayText();
    server = std::move(started).value();
  }
  testing::TempDir temp;
  std::unique_ptr<PreviewServer> server;
};

TEST_F(SlowClientTest, ManySlowClientsDoNotKeepOthersWaiting) {
  start({std::chrono::seconds(30), 64});
  // 40 connections stay below the cap of 64, and the 30-second limit leaves them open while the
  // five requests are made.
  SlowClients slow(server->port(), 40);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(get(server->port(), "/"), okHead("text/html; charset=utf-8", 4) + "tour");
  }
  EXPECT_FALSE(slow.anyCutOff());  // they were still trickling while the others were answered
}

TEST_F(SlowClientTest, ASlowClientIsCutOffAtTheWholeRequestDeadline) {
  // Each byte comes well within any per-read limit; only a deadline for the
  // whole request ends these connections.
  start({std::chrono::seconds(1), 64});
  SlowClients slow(server->port(), 3);
  // The clients would trickle for over 200 seconds, so closure within 60 must come from the
  // server.
  EXPECT_TRUE(slow.allCutOffWithin(std::chrono::seconds(60)));
  EXPECT_EQ(get(server->port(), "/"), okHead("text/html; charset=utf-8", 4) + "tour");
}

TEST_F(SlowClientTest, AClientThatGoesOnSendingAfterItsAnswerIsClosed) {
  start({std::chrono::seconds(60), 64});
  const std::string request = "GET / HTTP/1.1\r\n" + hostHeader(server->port()) + "\r\n";
  SlowClients slow(server->port(), 3, request);
  EXPECT_TRUE(slow.allClosedWithin(std::chrono::seconds(60)));
}

TEST_F(SlowClientTest, BeyondTheCapAClientIsToldBusyAndServedOnceThereIsRoom) {
  start({std::chrono::seconds(60), 4});
  std::vector<net::Socket> silent;
  for (int i = 0; i < 4; ++i) silent.push_back(testing::connectLoopback(server->port()));
  // Sends no request at all: the busy answer has to come from the cap alone.
  const net::Socket extra = testing::connectLoopback(server->port());
  EXPECT_EQ(testing::readUntilClosed(extra, 30000), testing::kBusy);
  net::closeSocket(extra);
  for (net::Socket socket : silent) net::closeSocket(socket);
  // The closed connections free their places as their threads end.
  std::string answer;
  // Up to 200 tries with 50 ms between busy answers allow about ten seconds for places to free up.
  for (int attempt = 0; attempt < 200 && answer != okHead("text/html; charset=utf-8", 4) + "tour"; ++attempt) {
    answer = get(server->port(), "/");
    if (answer == testing::kBusy) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(answer, okHead("text/html; charset=utf-8", 4) + "tour");
}

TEST(ServeConnection, AnswersFromTheRootItWasGiven) {
  testing::TempDir temp;
  testing::writeFile(temp.path() / "a" / "index.html", "A");
  // A connected pair through a listener of its own, with no server behind it.
  Result<net::Listener> listener = net::listenOnLoopback(0);
  ASSERT_TRUE(listener.ok());
  const net::Socket client = testing::connectLoopback(listener.value().port);
  Result<std::unique_ptr<net::AcceptWaiter>> waiter = net::AcceptWaiter::create(listener.value().socket);
  ASSERT_TRUE(waiter.ok());
  const std::optional<net::Socket> accepted = waiter.value()->next();
  ASSERT_TRUE(accepted && *accepted != net::kNoSocket);
  // The Host port matches the 80 passed to serveConnection, not the listener's real port, so the
  // check must use the argument. The bytes wait in the socket's buffer until the serving thread
  // reads them.
  net::sendAll(client, "GET / HTTP/1.1\r\nHost: localhost:80\r\n\r\n");
  std::thread serving([&] {
    serveConnection(*accepted, temp.path() / "a", 80, std::chrono::steady_clock::now() + std::chrono::seconds(10));
  });
  const std::string answer = testing::readUntilClosed(client);
  // Closed before the join, so that serving which still waits for input sees the end of the
  // stream.
  net::closeSocket(client);
  serving.join();
  // The waiter goes before the listener because on Windows its destructor still uses the listening
  // socket.
  waiter.value().reset();
  net::closeSocket(listener.value().socket);
  EXPECT_EQ(answer, okHead("text/html; charset=utf-8", 1) + "A");
}

}  // namespace
}  // namespace orivex::preview
