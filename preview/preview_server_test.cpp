#include "preview/preview_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <thread>
#include <vector>

#include "preview/test_support.h"

namespace orivex::preview {
namespace {

namespace fs = std::filesystem;
using testing::roundTrip;
using testing::get;
using testing::kMethodNotAllowed;
using testing::kNotFound;
using testing::okHead;

class PreviewServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = temp.path() / "package";
    testing::writeFile(root / "index.html", index);
    testing::writeFile(root / "assets" / "a b.jpg", "jpeg bytes");
    testing::writeFile(root / "assets" / "PHOTO.JPG", "photo");
    testing::writeFile(root / "page.htm", "old page");
    testing::writeFile(root / "empty.json", "");
    testing::writeFile(root / "\xFF.txt", "not utf-8 name");
    testing::writeFile(temp.path() / "secret.txt", "secret");
    fs::create_symlink(temp.path() / "secret.txt", root / "link-out.txt");
    fs::create_symlink(temp.path(), root / "up");
    Result<std::unique_ptr<PreviewServer>> started = PreviewServer::start(root);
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
  EXPECT_EQ(get(port, "/index.html?x=1#top"), okHead("text/html; charset=utf-8", index.size()) + index);
  EXPECT_EQ(get(port, "/assets/a%20b.jpg"), okHead("image/jpeg", 10) + "jpeg bytes");
  EXPECT_EQ(get(port, "/assets/PHOTO.JPG"), okHead("image/jpeg", 5) + "photo");
  EXPECT_EQ(get(port, "/page.htm"), okHead("application/octet-stream", 8) + "old page");
  EXPECT_EQ(get(port, "/empty.json"), okHead("application/json; charset=utf-8", 0));
}

TEST_F(PreviewServerTest, HeadAnswersHeadersOnly) {
  EXPECT_EQ(roundTrip(port, "HEAD /index.html HTTP/1.1\r\n\r\n"), okHead("text/html; charset=utf-8", index.size()));
  EXPECT_EQ(roundTrip(port, "HEAD /missing HTTP/1.1\r\n\r\n"), kNotFound.substr(0, kNotFound.size() - 9));
}

TEST_F(PreviewServerTest, OtherMethodsAre405WithBody) {
  for (const char* request : {"POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "OPTIONS / HTTP/1.1\r\n\r\n",
                              "get / HTTP/1.1\r\n\r\n", "PUT /index.html HTTP/1.1\r\n\r\n"}) {
    EXPECT_EQ(roundTrip(port, request), kMethodNotAllowed) << request;
  }
}

TEST_F(PreviewServerTest, NeverServesAFileOutsideTheRoot) {
  const std::string secretPath = (temp.path() / "secret.txt").string();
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
      "/link-out.txt",
      "/up/secret.txt",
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
  EXPECT_EQ(roundTrip(port, "GET /\xFF HTTP/1.1\r\n\r\n"), "");
  EXPECT_EQ(roundTrip(port, "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n"), "");
  EXPECT_EQ(roundTrip(port, "GET / HTTP/1.1\r\nX-Long: " + std::string(9000, 'b') + "\r\n\r\n"), "");
  EXPECT_EQ(roundTrip(port, "", true), "");
}

TEST_F(PreviewServerTest, ARequestLineEndedByTheStreamIsComplete) {
  EXPECT_EQ(roundTrip(port, "GET /assets/PHOTO.JPG", true), okHead("image/jpeg", 5) + "photo");
  EXPECT_EQ(roundTrip(port, "GET /assets/PHOTO.JPG HTTP/1.0\n", true), okHead("image/jpeg", 5) + "photo");
}

TEST_F(PreviewServerTest, ASilentClientDoesNotHoldOthers) {
  std::vector<int> silent;
  for (int i = 0; i < 4; ++i) silent.push_back(testing::connectLoopback(port));
  const int halfway = testing::connectLoopback(port);
  send(halfway, "GET /ind", 8, MSG_NOSIGNAL);
  EXPECT_EQ(get(port, "/assets/PHOTO.JPG"), okHead("image/jpeg", 5) + "photo");
  for (int fd : silent) close(fd);
  close(halfway);
}

TEST_F(PreviewServerTest, ParallelRequestsAreAllAnswered) {
  std::vector<std::string> answers(16);
  std::vector<std::thread> clients;
  for (std::size_t i = 0; i < answers.size(); ++i) {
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
  EXPECT_EQ(get(port, "/assets/PHOTO.JPG"), kNotFound);
}

TEST(ServeConnection, AnswersFromTheRootItWasGiven) {
  testing::TempDir temp;
  testing::writeFile(temp.path() / "a" / "index.html", "A");
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const std::string request = "GET / HTTP/1.1\r\n\r\n";
  send(pair[0], request.data(), request.size(), MSG_NOSIGNAL);
  std::thread serving([&] { serveConnection(pair[1], temp.path() / "a"); });
  const std::string answer = testing::readUntilClosed(pair[0]);
  close(pair[0]);
  serving.join();
  EXPECT_EQ(answer, okHead("text/html; charset=utf-8", 1) + "A");
}

TEST(PreviewServerStart, ReportsABusyPortAsFilesystemError) {
  testing::TempDir temp;
  Result<std::unique_ptr<PreviewServer>> first = PreviewServer::start(temp.path());
  ASSERT_TRUE(first.ok());
  Result<std::unique_ptr<PreviewServer>> second = PreviewServer::start(temp.path(), first.value()->port());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().displayText(), "Filesystem error: Address already in use");
}

}  // namespace
}  // namespace orivex::preview
