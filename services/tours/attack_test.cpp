// Attacks a service on the open internet meets, each performed against the service over loopback.

#include <arpa/inet.h>
#include <poll.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <regex>

#include "services/tours/service_fixture.h"

namespace orivex::tours {
namespace {

using namespace orivex::tours::servicetest;

// The answer's status line and headers, and its body.
struct Answer {
  int status = 0;
  std::string head;
  std::string body;
  // Finds a header by name, whatever its case, and answers "" when it is absent. The name goes
  // into the pattern unescaped, so it must hold no regex characters. The line break required
  // before it keeps "Range" from matching inside "Content-Range".
  std::string header(const std::string& name) const {
    const std::regex line("\r\n" + name + ": ([^\r]*)\r\n", std::regex::icase);
    std::smatch found;
    return std::regex_search(head, found, line) ? found[1].str() : "";
  }
};

// Takes the status from the three characters after "HTTP/1.1 ", which is 9 characters long. The
// head keeps the line break that ends its last header, because header() needs one on both sides of
// a line. Text too short or without a blank line gives status 0, so a dropped connection fails a
// status check instead of crashing the test.
Answer split(const std::string& raw) {
  const std::size_t bodyStart = raw.find("\r\n\r\n");
  if (raw.size() < 12 || bodyStart == std::string::npos) return {};
  return {std::atoi(raw.substr(9, 3).c_str()), raw.substr(0, bodyStart + 2), raw.substr(bodyStart + 4)};
}

// The peak memory of this process since the last reset, in bytes.
std::uint64_t peakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The line reads like "VmHWM:   20480 kB": the label is 6 characters, stoull skips the blanks
    // and stops at the unit, and 20480 * 1024 gives bytes. Without such a line the answer is 0.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

// On Linux, writing 5 here sets the peak back to the memory resident now, so memory used by
// earlier tests does not hide a new peak.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Covers the three forms of a single range (from-to, from-, -last), ends beyond the file, starts
// beyond it, and requests for several ranges, which get the whole file with status 200.
TEST_P(ToursServiceTest, RangesAreOneRangeClampedToTheFile) {
  const Tour tour = create();
  std::string bytes;
  // The 50 bytes run from a to z and then from a to x, so a slice taken at a wrong offset shows up
  // as different text.
  for (int i = 0; i < 50; ++i) bytes += static_cast<char>('a' + i % 26);
  publishAll(tour, {{"index.html", "page"}, {"assets/a.bin", bytes}});
  struct Case {
    std::string range;
    int status;
    std::string body;
    std::string contentRange;
  };
  // Comes to 701 ranges in 3510 characters, each naming the whole file. Honouring them would
  // multiply the answer 701 times, so the plain file is expected.
  std::string manyRanges = "bytes=0-49";
  for (int i = 0; i < 700; ++i) manyRanges += ",0-49";
  const Case cases[] = {
      {"bytes=0-3", 206, bytes.substr(0, 4), "bytes 0-3/50"},
      {"bytes=40-9999999", 206, bytes.substr(40), "bytes 40-49/50"},
      {"bytes=45-", 206, bytes.substr(45), "bytes 45-49/50"},
      {"bytes=-5", 206, bytes.substr(45), "bytes 45-49/50"},
      {"bytes=-500", 206, bytes, "bytes 0-49/50"},
      {"bytes=9999-", 416, "", "bytes */50"},
      {"bytes=50-60", 416, "", "bytes */50"},
      {manyRanges, 200, bytes, ""},
      {"bytes=0-1,3-4", 200, bytes, ""},
  };
  for (const Case& c : cases) {
    const Answer answer = split(exchange("GET /" + tour.slug + "/assets/a.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + c.range +
                                         "\r\nConnection: close\r\n\r\n"));
    // Keeps the long header out of the failure messages.
    const std::string shown = c.range.substr(0, 30);
    EXPECT_EQ(answer.status, c.status) << shown;
    // A 416 may carry an explanation as its body, so its text is left open; its Content-Length
    // must still match what arrived.
    if (c.status != 416) {
      EXPECT_EQ(answer.body, c.body) << shown;
    }
    EXPECT_EQ(answer.header("Content-Length"), std::to_string(answer.body.size())) << shown;
    EXPECT_EQ(answer.header("Content-Range"), c.contentRange) << shown;
  }
}

TEST_P(ToursServiceTest, JsonBodiesAreBoundedInDepthElementsAndSize) {
  const Tour tour = create();
  // Refused while parsing, before they take memory.
  resetPeakMemory();
  const std::uint64_t before = peakMemory();
  // One byte under 4 MiB, so the size limit lets it through and the nesting is what gets it
  // refused.
  const std::string nested(4 * 1024 * 1024 - 1, '[');
  auto deep = client->Post("/api/v1/tours", nested, "application/json");
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->status, 400);
  // The service runs in this process, so its memory counts here, as do the client's own copies of
  // the body. The bound is 16 times the body, while a parser that built a value for each of the
  // four million brackets would need far more.
  EXPECT_LT(peakMemory() - before, 64u * 1024 * 1024);

  std::string many = "{\"files\":[0";
  // 400,001 elements make about 800 kB, well below 4 MiB, so it is not the size that gets this
  // refused.
  for (int i = 0; i < 400000; ++i) many += ",0";
  many += "]}";
  auto wide = client->Post(("/api/v1/tours/" + tour.id + "/check").c_str(), keyed(tour.key), many, "application/json");
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->status, 400);
  EXPECT_EQ(apiCode(wide), "bad_request");

  // Refused as soon as it is announced.
  const Answer large = split(exchange("POST /api/v1/tours HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                                      std::to_string(4 * 1024 * 1024 + 1) + "\r\n\r\n"));
  // No body follows the head, so a service that waited for the announced bytes before judging them
  // would not give this answer.
  EXPECT_EQ(large.status, 413);
}

TEST_P(ToursServiceTest, ALinkAlwaysGetsTheServicesCode) {
  // A slug with addCode false still gets a code: "favicon" becomes something like "favicon-k7m2q".
  // The expression must match the whole slug, so a longer code or one with 0, 1 or capitals fails.
  for (const char* slug : {"paypal-login", "favicon"}) {
    auto res = post("/api/v1/tours", {{"slug", slug}, {"addCode", false}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201);
    const std::string given = Json::parse(res->body)["slug"];
    EXPECT_TRUE(std::regex_match(given, std::regex(std::string(slug) + "-[a-z2-9]{5}"))) << given;
  }
}

// Records that fail as a locked database does.
class FailingRecords final : public TourRecords {
 public:
  bool create(const TourRecord&) override { fail(); }
  std::optional<TourRecord> find(const std::string&) override { fail(); }
  std::optional<TourRecord> findBySlug(const std::string&) override { fail(); }
  bool takeOffline(const std::string&, const std::string&) override { fail(); }
  std::vector<std::string> remove(const std::string&, const std::string&, const std::string&) override { fail(); }
  bool addContent(const std::string&, const std::string&, std::uint64_t) override { fail(); }
  std::vector<std::pair<std::string, std::uint64_t>> contentsOf(const std::string&, const std::set<std::string>&) override { fail(); }
  std::uint64_t storedBytes(const std::string&) override { fail(); }
  std::uint64_t totalStoredBytes() override { fail(); }
  std::vector<std::string> expireUnpublished(const std::string&) override { fail(); }
  bool claimPublication(const std::string&, std::int64_t, std::int64_t) override { fail(); }
  void releasePublication(const std::string&) override { fail(); }
  std::optional<std::vector<std::string>> publish(const std::string&, const std::vector<FileEntry>&, const std::string&,
                                                  const std::string&) override {
    fail();
  }
  std::optional<FileEntry> liveFile(const std::string&, const std::string&) override { fail(); }

 private:
  // Being noreturn lets the overrides that answer a value end without a return statement. The test
  // looks for this text in the log and for its absence from the answers.
  [[noreturn]] static void fail() { throw std::runtime_error("Tour records: database is locked"); }
};

TEST_P(ToursServiceTest, AFailureAnswersAFixedErrorAndKeepsItsCauseToTheLog) {
  stopService();
  FailingRecords failing;
  // Swapped while the service is stopped, so no request is using the records at that moment.
  recordsInUse = &failing;
  start(options());
  ::testing::internal::CaptureStderr();
  // One address of the API and one of a visitor's page, since both must hide the cause.
  for (const std::string target : {"/api/v1/tours/abc", "/some-tour/"}) {
    const Answer answer = split(exchange("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(answer.status, 500) << target;
    EXPECT_EQ(answer.head.find("locked"), std::string::npos) << answer.head;
    EXPECT_EQ(answer.body.find("locked"), std::string::npos) << answer.body;
    // cpp-httplib can put an exception's text into a header of this name when a handler throws,
    // which would show the cause to the client.
    EXPECT_EQ(answer.head.find("EXCEPTION_WHAT"), std::string::npos) << answer.head;
  }
  auto api = client->Get("/api/v1/tours/abc");
  ASSERT_TRUE(api);
  EXPECT_EQ(Json::parse(api->body), Json({{"error", "The service ran into a problem. Please try again."}, {"code", "server_error"}}));
  // Stopped before the log is read, so no request is still writing to it.
  stopService();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("GET /some-tour/ failed: Tour records: database is locked"), std::string::npos) << log;
  // The failing records are local to this test, so the fixture must not keep pointing at them.
  recordsInUse = nullptr;
}

// Records that tell when a request looked its tour up (its owner key was then checked).
class ObservedRecords final : public TourRecords {
 public:
  // Follows the fixture's records, which each start of the service opens anew.
  explicit ObservedRecords(std::unique_ptr<TourRecords>& records) : records_(records) {}
  // Atomic because the service's threads count while the test's thread watches.
  std::atomic<int> lookups{0};

  bool create(const TourRecord& tour) override { return records_->create(tour); }
  std::optional<TourRecord> find(const std::string& tourId) override {
    auto found = records_->find(tourId);
    // Counted after the real lookup has returned, so whoever sees the new count knows that the
    // request already holds the tour as it was then. Lookups by slug are not counted.
    ++lookups;
    return found;
  }
  std::optional<TourRecord> findBySlug(const std::string& slug) override { return records_->findBySlug(slug); }
  bool takeOffline(const std::string& tourId, const std::string& at) override { return records_->takeOffline(tourId, at); }
  std::vector<std::string> remove(const std::string& tourId, const std::string& reason, const std::string& at) override {
    return records_->remove(tourId, reason, at);
  }
  bool addContent(const std::string& tourId, const std::string& sha256, std::uint64_t size) override {
    return records_->addContent(tourId, sha256, size);
  }
  std::vector<std::pair<std::string, std::uint64_t>> contentsOf(const std::string& tourId, const std::set<std::string>& hashes) override {
    return records_->contentsOf(tourId, hashes);
  }
  std::uint64_t storedBytes(const std::string& tourId) override { return records_->storedBytes(tourId); }
  std::uint64_t totalStoredBytes() override { return records_->totalStoredBytes(); }
  std::vector<std::string> expireUnpublished(const std::string& createdBefore) override { return records_->expireUnpublished(createdBefore); }
  bool claimPublication(const std::string& tourId, std::int64_t now, std::int64_t leaseEnd) override {
    return records_->claimPublication(tourId, now, leaseEnd);
  }
  void releasePublication(const std::string& tourId) override { records_->releasePublication(tourId); }
  std::optional<std::vector<std::string>> publish(const std::string& tourId, const std::vector<FileEntry>& files,
                                                  const std::string& title, const std::string& at) override {
    return records_->publish(tourId, files, title, at);
  }
  std::optional<FileEntry> liveFile(const std::string& tourId, const std::string& path) override { return records_->liveFile(tourId, path); }

 private:
  std::unique_ptr<TourRecords>& records_;
};

// A connection that sends a request in two parts.
class SplitRequest {
 public:
  SplitRequest(std::uint16_t port, const std::string& firstPart) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    // When the connection fails nothing is sent here; finish() then reads nothing and answers
    // status 0, which fails the caller's check.
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) send(firstPart);
  }
  ~SplitRequest() { close(fd_); }
  // MSG_NOSIGNAL matters because the service may already have closed the connection: without it
  // the write would raise SIGPIPE and end the whole test process. The result is ignored, as the
  // answer read later is what counts.
  void send(const std::string& part) { [[maybe_unused]] ssize_t sent = ::send(fd_, part.data(), part.size(), MSG_NOSIGNAL); }
  // Sends the rest and reads the answer to the end.
  Answer finish(const std::string& rest) {
    send(rest);
    std::string answer;
    char buffer[4096];
    // Reads until the service closes the connection, so the request should carry "Connection:
    // close"; a connection kept alive would hold the test here until the service gave it up.
    for (ssize_t got; (got = recv(fd_, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
    return split(answer);
  }

 private:
  int fd_ = -1;
};

// Holds an upload and a publication half sent, removes the tour behind their backs, then lets both
// finish. Their key check passed while the tour existed, so this shows whether the service looks
// again before it writes.
TEST_P(ToursServiceTest, AnOwnersWritesInFlightCannotUndoARemoval) {
  // Bound to the fixture's pointer and not to the records it holds now, so it stays valid across
  // the restart below.
  ObservedRecords observed(records);
  stopService();
  recordsInUse = &observed;
  start(options());
  const Tour tour = create();
  publishAll(tour, {{"index.html", "first page"}});
  const std::string page = "second page";
  const std::string list = Json({{"files", listOf({{"index.html", page}})}}).dump();
  const std::string auth = "Authorization: Bearer " + tour.key + "\r\nConnection: close\r\n";
  // Taken after the tour is created and published, as those requests may look tours up as well.
  const int lookups = observed.lookups;
  // The head announces 11 bytes but only "sec" is sent, so the request stays open until finish()
  // sends "ond page".
  SplitRequest upload(service->port(), "PUT /api/v1/tours/" + tour.id + "/blobs/" + sha256Hex(page) + " HTTP/1.1\r\nHost: x\r\n" + auth +
                                           "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page.substr(0, 3));
  SplitRequest publication(service->port(), "POST /api/v1/tours/" + tour.id + "/publish HTTP/1.1\r\nHost: x\r\n" + auth +
                                                "Content-Type: application/json\r\nContent-Length: " + std::to_string(list.size()) +
                                                "\r\n\r\n" + list.substr(0, 3));
  // Both requests passed their key check and wait for the rest of their bodies.
  while (observed.lookups < lookups + 2) std::this_thread::yield();
  // Done directly on the records and the blob store, not through the service. remove answers the
  // hashes that are no longer used, and the caller has to delete those contents.
  for (const std::string& unused : records->remove(tour.id, "Removed after a report.", "2026-01-01T00:00:00.000Z")) blobs->remove(unused);
  const Answer uploaded = upload.finish(page.substr(3));
  const Answer published = publication.finish(list.substr(3));
  for (const Answer& answer : {uploaded, published}) {
    EXPECT_EQ(answer.status, 410) << answer.body;
    EXPECT_EQ(answer.body, R"({"error":"Removed after a report.","code":"gone"})");
  }
  // The refusals alone would not show that nothing was written, so the stored state is checked
  // too: still removed, no bytes counted, and visitors get 410.
  EXPECT_EQ(records->find(tour.id)->status, TourStatus::Removed);
  EXPECT_EQ(records->storedBytes(tour.id), 0u);
  EXPECT_EQ(visit("/" + tour.slug + "/").first, 410);
  // Taking the tour offline must not turn the removal into a state the owner controls.
  auto offline = client->Delete(("/api/v1/tours/" + tour.id).c_str(), keyed(tour.key));
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->status, 410);
  stopService();
  recordsInUse = nullptr;
}

// Counts the syncs of SQLite's write-ahead logs while it is installed as the default file layer.
class WalSyncCounter {
 public:
  // Must be constructed before the database is opened, since SQLite picks the file layer when it
  // opens. The copy keeps the real layer's size for file objects, so SQLite reserves enough room
  // for the real open to fill in; only the name and the open function differ.
  WalSyncCounter() {
    real_ = sqlite3_vfs_find(nullptr);
    counting_ = *real_;
    counting_.zName = "wal-sync-counter";
    counting_.xOpen = &open;
    sqlite3_vfs_register(&counting_, 1);
  }
  // Registering the real layer again with 1 makes it the default once more. Databases opened
  // through the counter have to be closed by then.
  ~WalSyncCounter() {
    sqlite3_vfs_unregister(&counting_);
    sqlite3_vfs_register(real_, 1);
  }
  static int syncs() { return syncs_; }

 private:
  static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    // SQLite calls this as a plain function without the counter object, so the real layer is found
    // by name. It is passed to its own xOpen in place of the counting copy.
    sqlite3_vfs* real = sqlite3_vfs_find("unix");
    const int result = real->xOpen(real, name, file, flags, outFlags);
    // Other files, such as the database itself, keep their own methods, so their syncs are not
    // counted.
    if (result == SQLITE_OK && file->pMethods != nullptr && (flags & SQLITE_OPEN_WAL) != 0) {
      original_ = file->pMethods;
      // The method table is constant and shared, so it is copied and the file is pointed at the
      // copy. Calls other than xSync still reach the real functions directly.
      methods_ = *file->pMethods;
      methods_.xSync = [](sqlite3_file* wal, int syncFlags) {
        ++syncs_;
        return original_->xSync(wal, syncFlags);
      };
      file->pMethods = &methods_;
    }
    return result;
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs counting_{};
  // Static because SQLite's callbacks carry no pointer to the counter. The count runs on for the
  // whole process, so a caller compares two readings.
  static inline std::atomic<int> syncs_{0};
  static inline const sqlite3_io_methods* original_ = nullptr;
  static inline sqlite3_io_methods methods_{};
};

// SQLite only: it watches SQLite's own write-ahead log (PostgreSQL commits durably by default).
TEST_P(SqliteServiceTest, APublicationIsDurableBeforeTheContentsItFreedAreDeleted) {
  // Declared before the records, so it is destroyed after they have closed their database.
  WalSyncCounter counter;
  SqliteTourRecords durable(folder / "durable.sqlite3");
  const std::string now = "2026-01-01T00:00:00.000Z";
  ASSERT_TRUE(durable.create({"t1", "lobby-abcde", "Lobby", "", sha256Hex("key"), TourStatus::Unpublished, now, now, ""}));
  durable.addContent("t1", sha256Hex("old"), 3);
  durable.publish("t1", {{"index.html", sha256Hex("old"), 3}}, "Lobby", now);
  durable.addContent("t1", sha256Hex("new"), 3);
  // Read after the new content is added, so that syncs made by the earlier steps do not count. In
  // write-ahead mode SQLite syncs the log at each commit with synchronous=FULL but not with
  // NORMAL, where this count could stay unchanged.
  const int before = WalSyncCounter::syncs();
  durable.publish("t1", {{"index.html", sha256Hex("new"), 3}}, "Lobby", now);
  // The commit that frees the old content reached the disk when `publish` answers it.
  EXPECT_GT(WalSyncCounter::syncs(), before);
}

// A connection from another loopback address than the test's own requests (127.0.0.1).
int connectFrom(const char* source, std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, source, &local.sin_addr);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// How many of the connections the service closed within `wait`.
std::size_t closedByService(const std::vector<int>& fds, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  std::vector<bool> closed(fds.size(), false);
  std::size_t count = 0;
  char buffer[4096];
  while (count < fds.size() && std::chrono::steady_clock::now() < until) {
    std::vector<pollfd> entries;
    for (const int fd : fds) entries.push_back({fd, POLLIN, 0});
    // Waits at most 100 ms at a time, so the overall deadline is checked even when nothing
    // happens.
    if (poll(entries.data(), entries.size(), 100) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (closed[i] || entries[i].revents == 0) continue;
      // 0 is an orderly end and -1 a reset connection, and both count as closed. Bytes that arrive
      // first, such as an error answer, are dropped and the connection is looked at again in the
      // next round.
      if (recv(fds[i], buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
        closed[i] = true;
        ++count;
      }
    }
  }
  return count;
}

TEST_P(ToursServiceTest, SlowAndIdleClientsDoNotKeepOthersWaiting) {
  stopService();
  ServiceOptions o = options();
  // Short limits keep the test quick. One byte every 200 ms is 5 bytes a second, far below the 100
  // asked for, and the 1000-byte body would take 200 seconds at that pace.
  o.limits.headerDeadline = std::chrono::milliseconds(1000);
  o.limits.minBodyBytesPerSecond = 100;
  o.limits.bodyGrace = std::chrono::milliseconds(500);
  start(o);
  const Tour tour = create();
  std::vector<int> idle, slow;
  for (int i = 0; i < 300; ++i) idle.push_back(connectFrom("127.0.0.2", service->port()));
  for (int i = 0; i < 70; ++i) slow.push_back(connectFrom("127.0.0.3", service->port()));
  const std::string upload = "PUT /api/v1/tours/" + tour.id + "/blobs/" + std::string(64, 'a') + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                             tour.key + "\r\nContent-Length: 1000\r\n\r\n";
  for (int i = 0; i < 20; ++i) {
    const int fd = connectFrom("127.0.0.4", service->port());
    [[maybe_unused]] ssize_t sent = send(fd, upload.data(), upload.size(), MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  // Checked before the thread starts: a failed ASSERT leaves the test at once, and destroying a
  // thread that was not joined would end the process.
  for (const int fd : idle) ASSERT_GE(fd, 0);
  for (const int fd : slow) ASSERT_GE(fd, 0);
  // The slow clients send one byte every 200 ms: headers that never end, bodies far below the minimum
  // rate. The attack runs a while before others come.
  std::atomic<bool> attacking{true};
  std::thread trickle([&] {
    while (attacking) {
      for (const int fd : slow) [[maybe_unused]] ssize_t sent = send(fd, "G", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  // Longer than the header deadline of 1000 ms and the body grace of 500 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  httplib::Client other("127.0.0.1", service->port());
  other.set_connection_timeout(1);
  other.set_read_timeout(1);
  for (int i = 0; i < 3; ++i) {
    auto status = other.Get("/api/v1/status");
    EXPECT_TRUE(status && status->status == 200) << "request " << i << " was not answered within 1 s";
  }
  // Every slow client was cut off: refused at once beyond its address's share, or at its deadline.
  EXPECT_EQ(closedByService(slow, std::chrono::milliseconds(2500)), slow.size());
  // The thread is ended before the descriptors are closed. Otherwise it could write to a number
  // the system had already given to another connection.
  attacking = false;
  trickle.join();
  for (const int fd : idle) close(fd);
  for (const int fd : slow) close(fd);
}

TEST_P(ToursServiceTest, UploadsSideBySideCannotTogetherPassAToursRoom) {
  const Tour tour = create();
  // A tour holds at most twice its limit: five files of the largest size.
  std::vector<std::unique_ptr<SplitRequest>> uploads;
  for (int i = 0; i < 12; ++i) {
    // The contents differ in their last byte, so the twelve have different hashes and none can
    // pass as a content already held.
    const std::string bytes = std::string(kMaxFile - 1, 'x') + static_cast<char>('a' + i);
    uploads.push_back(std::make_unique<SplitRequest>(
        service->port(), "PUT /api/v1/tours/" + tour.id + "/blobs/" + sha256Hex(bytes) + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                             tour.key + "\r\nConnection: close\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n\r\n" +
                             bytes.substr(0, 10)));
  }
  // All twelve have begun before any ends.
  auto status = client->Get("/api/v1/status");
  ASSERT_TRUE(status);
  int accepted = 0;
  for (int i = 0; i < 12; ++i) {
    const std::string bytes = std::string(kMaxFile - 1, 'x') + static_cast<char>('a' + i);
    // Sends what follows the first 10 bytes. The uploads finish one after another, and the room
    // has to be judged against what the earlier ones have stored, not against what was stored when
    // they began.
    const Answer answer = uploads[static_cast<std::size_t>(i)]->finish(bytes.substr(10));
    accepted += answer.status == 200;
    if (answer.status != 200) {
      EXPECT_EQ(Json::parse(answer.body)["code"], "tour_too_large") << answer.body;
    }
  }
  // Five of the twelve fit, so seven are refused. More than five would mean that room was granted
  // from a stale count.
  EXPECT_EQ(accepted, static_cast<int>(2 * kMaxTour / kMaxFile));
  EXPECT_LE(records->storedBytes(tour.id), 2 * kMaxTour);
}

TEST_P(ToursServiceTest, TheServiceKeepsToItsTotalQuota) {
  stopService();
  ServiceOptions o = options();
  // Leaves room for two contents of 1000 bytes but not for three: after a and b the total is 2000,
  // the second a leaves it there, and c would bring it to 3000.
  o.maxTotalBytes = 2500;
  start(o);
  const Tour first = create();
  const Tour second = create();
  EXPECT_EQ(upload(first, sha256Hex(std::string(1000, 'a')), std::string(1000, 'a'))->status, 200);
  EXPECT_EQ(upload(first, sha256Hex(std::string(1000, 'b')), std::string(1000, 'b'))->status, 200);
  // A content already held takes no more room.
  EXPECT_EQ(upload(second, sha256Hex(std::string(1000, 'a')), std::string(1000, 'a'))->status, 200);
  auto full = upload(second, sha256Hex(std::string(1000, 'c')), std::string(1000, 'c'));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->status, 507);
  EXPECT_EQ(apiCode(full), "service_full");
  // The refused bytes must not stay behind in the blob store either.
  EXPECT_FALSE(blobs->has(sha256Hex(std::string(1000, 'c'))));
}

TEST_P(ToursServiceTest, UploadsOfToursNeverPublishedExpireAfterTheirLease) {
  const std::string longAgo = "2020-01-01T00:00:00.000Z";
  // Puts a content under its hash straight into the blob store. Going through the service would
  // already set off the clean-up that this test wants to watch later.
  const auto keep = [&](const std::string& bytes) {
    auto upload = blobs->beginUpload();
    ASSERT_TRUE(upload->append(bytes.data(), bytes.size()));
    ASSERT_TRUE(upload->keep(sha256Hex(bytes)));
  };
  ASSERT_TRUE(records->create({"abandoned", "abandoned-aaaaa", "A", "", sha256Hex("k"), TourStatus::Unpublished, longAgo, longAgo, ""}));
  ASSERT_TRUE(records->create({"published", "published-aaaaa", "P", "", sha256Hex("k"), TourStatus::Unpublished, longAgo, longAgo, ""}));
  keep("abandoned bytes");
  keep("published page");
  // Sizes are given by hand and match the texts: "abandoned bytes" has 15 bytes and "published
  // page" has 14.
  ASSERT_TRUE(records->addContent("abandoned", sha256Hex("abandoned bytes"), 15));
  ASSERT_TRUE(records->addContent("published", sha256Hex("published page"), 14));
  // Both tours are equally old, so having been published is what must spare this one.
  ASSERT_TRUE(records->publish("published", {{"index.html", sha256Hex("published page"), 14}}, "P", longAgo));
  // A recent tour keeps its uploads; its upload is what has the service look at old ones.
  const Tour recent = create();
  ASSERT_EQ(upload(recent, sha256Hex("recent"), "recent")->status, 200);
  // The record and the stored bytes must both go; one without the other would leave a wrong count
  // or an unused file.
  EXPECT_FALSE(blobs->has(sha256Hex("abandoned bytes")));
  EXPECT_EQ(records->storedBytes("abandoned"), 0u);
  EXPECT_TRUE(blobs->has(sha256Hex("published page")));
  EXPECT_TRUE(blobs->has(sha256Hex("recent")));
  EXPECT_EQ(records->storedBytes(recent.id), 6u);
}

TEST_P(ToursServiceTest, ToursAreServedApartFromTheApi) {
  // Writes the Host header by hand while the connection still goes to the loopback service, so the
  // test names never have to resolve.
  const auto get = [this](const std::string& host, const std::string& target, const std::string& extra = "") {
    return split(exchange("GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "Connection: close\r\n\r\n"));
  };
  stopService();
  ServiceOptions o = options();
  o.toursUrl = "http://tours.test";
  start(o);
  const Tour tour = create();
  EXPECT_EQ(tour.url, "http://tours.test/" + tour.slug + "/");
  publishAll(tour, {{"index.html", "page"}, {"assets/a.jpg", "picture"}});
  EXPECT_EQ(get("tours.test", "/" + tour.slug + "/assets/a.jpg").body, "picture");
  // The API is not on the tours' host, and tour addresses on the API's host lead to the tours' host.
  EXPECT_EQ(get("tours.test", "/api/v1/status").status, 404);
  // The same path creates a tour on the API's host; on the tours' host the method itself is
  // refused.
  EXPECT_EQ(split(exchange("POST /api/v1/tours HTTP/1.1\r\nHost: tours.test\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}")).status, 405);
  const Answer moved = get("127.0.0.1", "/" + tour.slug + "/assets/a.jpg");
  // The redirect keeps the path below the slug, so links to single files of a tour still arrive.
  EXPECT_EQ(moved.status, 301);
  EXPECT_EQ(moved.header("Location"), "http://tours.test/" + tour.slug + "/assets/a.jpg");
  EXPECT_EQ(Json::parse(client->Get("/api/v1/status")->body)["toursUrl"], "http://tours.test");
}

TEST_P(ToursServiceTest, EachTourCanHaveAnOriginOfItsOwn) {
  const auto get = [this](const std::string& host, const std::string& target, const std::string& extra = "") {
    return split(exchange("GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "Connection: close\r\n\r\n"));
  };
  stopService();
  ServiceOptions o = options();
  o.toursUrl = "http://{slug}.tours.test";
  start(o);
  const Tour tour = create();
  const Tour other = create("other-tour");
  const std::string host = tour.slug + ".tours.test";
  EXPECT_EQ(tour.url, "http://" + host + "/");
  publishAll(tour, {{"index.html", "page"}, {"assets/a.jpg", "picture"}});
  publishAll(other, {{"index.html", "other page"}});
  EXPECT_EQ(get(host, "/").body, "page");
  EXPECT_EQ(get(host, "/assets/a.jpg").body, "picture");
  EXPECT_EQ(get(other.slug + ".tours.test", "/").body, "other page");
  // The host alone decides which tour is served. Another tour's slug in the path is just a file
  // this tour lacks; serving it would put two tours in one origin.
  EXPECT_EQ(get(host, "/" + other.slug + "/").status, 404);
  EXPECT_EQ(get("nosuch-tour.tours.test", "/").status, 404);
  // What a removed tour left in its visitors' browsers is cleared.
  for (const std::string& unused : records->remove(tour.id, "Removed.", "2026-01-01T00:00:00.000Z")) blobs->remove(unused);
  // Clear-Site-Data tells the browser to drop what it cached and stored for this origin.
  const Answer gone = get(host, "/");
  EXPECT_EQ(gone.status, 410);
  EXPECT_EQ(gone.header("Clear-Site-Data"), "\"cache\", \"storage\"");
  // A scheme other than HTTP, a placeholder used twice, and an address with a path. The
  // constructor throws for each, so a wrong setting shows up before the service starts.
  for (const char* bad : {"ftp://{slug}.tours.test", "https://{slug}.{slug}.tours.test", "https://tours.test/path"}) {
    ServiceOptions malformed = options();
    malformed.toursUrl = bad;
    EXPECT_THROW(ToursService(malformed, *records, *blobs), std::invalid_argument) << bad;
  }
}

TEST_P(ToursServiceTest, ATourCannotInstallAServiceWorker) {
  const auto get = [this](const std::string& host, const std::string& target, const std::string& extra = "") {
    return split(exchange("GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "Connection: close\r\n\r\n"));
  };
  const Tour tour = create();
  publishAll(tour, {{"index.html", "page"}, {"sw.js", "self.addEventListener('fetch', () => {});"}});
  // Browsers send this header when they fetch a service worker's script, so refusing it stops the
  // installation. A worker could otherwise go on answering for pages in its scope after the tour
  // has changed or gone.
  EXPECT_EQ(get("127.0.0.1", "/" + tour.slug + "/sw.js", "Service-Worker: script\r\n").status, 403);
  // Without the header the same file is an ordinary script of the tour and is served as usual.
  EXPECT_EQ(get("127.0.0.1", "/" + tour.slug + "/sw.js").status, 200);
}

}  // namespace
}  // namespace orivex::tours
