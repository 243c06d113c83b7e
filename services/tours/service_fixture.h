#pragma once

// The tours service over real loopback HTTP for tests: the service runs in the test's process on its
// own thread with contents on disk in a temporary folder, and its records on either database (the
// test's parameter): "sqlite", a file in that folder, or "postgresql", a fresh database on the test
// binary's scratch cluster. On PostgreSQL a second instance shares the database and the contents and
// answers the visitors, as instances behind a proxy do.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "core/json.h"
#include "services/tours/disk_blobs.h"
#include "services/tours/postgres_cluster.h"
#include "services/tours/postgres_records.h"
#include "services/tours/secrets.h"
#include "services/tours/sqlite_records.h"
#include "services/tours/tours_service.h"

namespace orivex::tours::servicetest {

namespace fs = std::filesystem;

constexpr std::uint64_t kMaxFile = 1000;
constexpr std::uint64_t kMaxTour = 2500;

struct File {
  std::string path;
  std::string bytes;
  Json entry() const { return {{"path", path}, {"sha256", sha256Hex(bytes)}, {"size", bytes.size()}}; }
};

inline Json listOf(const std::vector<File>& files) {
  Json list = Json::array();
  for (const File& file : files) list.push_back(file.entry());
  return list;
}

struct Tour {
  std::string id;
  std::string slug;
  std::string url;
  std::string key;
};

class ToursServiceTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      ASSERT_TRUE(postgresCluster().running()) << postgresCluster().problem();
      database = postgresCluster().newDatabase();
      ASSERT_FALSE(database.empty()) << "could not make a database on the scratch PostgreSQL cluster";
    }
    start(options());
  }
  void TearDown() override {
    stopService();
    fs::remove_all(folder);
  }

  static ServiceOptions options() {
    ServiceOptions o;
    o.maxFileBytes = kMaxFile;
    o.maxTourBytes = kMaxTour;
    o.testFaults = true;
    return o;
  }

  // A new connection to the test's records.
  std::unique_ptr<TourRecords> openRecords() const {
    if (database.empty()) return std::make_unique<SqliteTourRecords>(folder / "tours.sqlite3");
    return std::make_unique<PostgresTourRecords>(database);
  }

  void start(ServiceOptions o) {
    fs::create_directories(folder);
    records = openRecords();
    blobs = std::make_unique<DiskBlobStore>(folder / "blobs");
    if (!database.empty()) {
      visitorRecords = openRecords();
      visitorBlobs = std::make_unique<DiskBlobStore>(folder / "blobs");
      visitorService = std::make_unique<ToursService>(o, *visitorRecords, *visitorBlobs);
      ASSERT_TRUE(visitorService->bind());
      visitorServing = std::thread([this] { visitorService->run(); });
    }
    service = std::make_unique<ToursService>(std::move(o), recordsInUse ? *recordsInUse : *records, *blobs);
    ASSERT_TRUE(service->bind());
    serving = std::thread([this] { service->run(); });
    // Requests sent before the accept loop runs wait in the listening socket's queue.
    client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
  }

  void stopService() {
    if (visitorService) {
      visitorService->stop();
      visitorServing.join();
      visitorService.reset();
      visitorBlobs.reset();
      visitorRecords.reset();
    }
    if (!service) return;
    service->stop();
    serving.join();
    client.reset();
    service.reset();
    blobs.reset();
    records.reset();
  }

  httplib::Headers keyed(const std::string& key) const { return {{"Authorization", "Bearer " + key}}; }

  httplib::Result post(const std::string& path, const Json& body, const httplib::Headers& headers = {}) {
    return client->Post(path.c_str(), headers, body.dump(), "application/json");
  }

  Tour create(const std::string& slug = "lobby-tour") {
    auto res = post("/api/v1/tours", {{"title", "Lobby"}, {"slug", slug}, {"installId", "abc"}, {"addCode", true}});
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, 201) << res->body;
    const Json body = Json::parse(res->body);
    return {body["tourId"], body["slug"], body["url"], body["ownerKey"]};
  }

  httplib::Result upload(const Tour& tour, const std::string& hash, const std::string& bytes) {
    return client->Put(("/api/v1/tours/" + tour.id + "/blobs/" + hash).c_str(), keyed(tour.key), bytes,
                       "application/octet-stream");
  }

  httplib::Result check(const Tour& tour, const std::vector<File>& files) {
    return post("/api/v1/tours/" + tour.id + "/check", {{"files", listOf(files)}}, keyed(tour.key));
  }

  std::vector<std::string> missing(const Tour& tour, const std::vector<File>& files) {
    auto res = check(tour, files);
    EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
    return res ? Json::parse(res->body)["missing"].get<std::vector<std::string>>() : std::vector<std::string>{};
  }

  httplib::Result publish(const Tour& tour, const std::vector<File>& files) {
    return post("/api/v1/tours/" + tour.id + "/publish", {{"title", "Lobby"}, {"files", listOf(files)}}, keyed(tour.key));
  }

  // Uploads what the service lacks and publishes the list.
  void publishAll(const Tour& tour, const std::vector<File>& files) {
    for (const File& file : files) {
      if (auto res = upload(tour, sha256Hex(file.bytes), file.bytes); !res || res->status != 200) {
        FAIL() << "upload of " << file.path << ": " << (res ? res->body : "no answer");
      }
    }
    auto res = publish(tour, files);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
  }

  // Sends `request` as it is (no normalising by a client library) to the instance on `port` (the
  // service's by default) and answers everything that came back.
  std::string exchange(const std::string& request, std::uint16_t port = 0) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port != 0 ? port : service->port());
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return "";
    }
    [[maybe_unused]] ssize_t sent = send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return answer;
  }

  // A visitor's GET of a path below the service, sent as it is to the instance that answers visitors.
  std::pair<int, std::string> visit(const std::string& target) {
    const std::string answer = exchange("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
                                        visitorService ? visitorService->port() : service->port());
    const std::size_t bodyStart = answer.find("\r\n\r\n");
    const int status = answer.size() > 12 ? std::atoi(answer.substr(9, 3).c_str()) : 0;
    return {status, bodyStart == std::string::npos ? "" : answer.substr(bodyStart + 4)};
  }

  std::size_t storedContents() const {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "blobs")) count += entry.is_regular_file();
    return count;
  }

  fs::path folder = fs::temp_directory_path() / ("orivex-tours-test-" + randomHex(6));
  // The PostgreSQL database's address; empty on SQLite.
  std::string database;
  std::unique_ptr<TourRecords> records;
  // When set, the service talks to these records instead (a test's stand-in around `records`).
  TourRecords* recordsInUse = nullptr;
  std::unique_ptr<DiskBlobStore> blobs;
  std::unique_ptr<ToursService> service;
  std::thread serving;
  std::unique_ptr<httplib::Client> client;
  // The second instance on PostgreSQL.
  std::unique_ptr<TourRecords> visitorRecords;
  std::unique_ptr<DiskBlobStore> visitorBlobs;
  std::unique_ptr<ToursService> visitorService;
  std::thread visitorServing;
};

// Tests that look inside SQLite itself, below the records interface.
class SqliteServiceTest : public ToursServiceTest {};

inline std::string apiCode(const httplib::Result& res) { return res ? Json::parse(res->body).value("code", "") : "no answer"; }

}  // namespace orivex::tours::servicetest
