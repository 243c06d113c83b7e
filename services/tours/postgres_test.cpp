// Tour records on the test binary's scratch PostgreSQL server. Two services on one database publish
// one tour at the same time.

#include <filesystem>
#include <future>

#include "services/tours/postgres_records.h"
#include "services/tours/service_fixture.h"

namespace orivex::tours {
namespace {

using namespace orivex::tours::servicetest;
namespace fs = std::filesystem;

// Gives each test a new database on the shared server, so ids and slugs used by one test do not
// collide with another's.
class PostgresRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the log shows the cluster's
    // own reason instead of later connection errors.
    ASSERT_TRUE(postgresCluster().running()) << postgresCluster().problem();
    database = postgresCluster().newDatabase();
    ASSERT_FALSE(database.empty());
  }
  std::string database;
};

TEST_F(PostgresRecordsTest, KeepTheRecordsContract) {
  PostgresTourRecords records(database);
  EXPECT_EQ(records.schemaVersion(), 1);
  const std::string at = "2026-01-01T00:00:00.000Z";
  const TourRecord tour{"t1", "lobby-aaaaa", "Lobby", "install", sha256Hex("key"), TourStatus::Unpublished, at, at, ""};
  ASSERT_TRUE(records.create(tour));
  // The id is new but the slug is taken, so the unique slug alone must refuse it; the lookup of t2
  // below shows that no row was left behind.
  EXPECT_FALSE(records.create({"t2", "lobby-aaaaa", "Other", "", "", TourStatus::Unpublished, at, at, ""}));
  EXPECT_EQ(records.findBySlug("lobby-aaaaa")->id, "t1");
  EXPECT_FALSE(records.find("t2"));
  ASSERT_TRUE(records.addContent("t1", sha256Hex("old"), 3));
  ASSERT_TRUE(records.addContent("t1", sha256Hex("page"), 4));
  EXPECT_EQ(records.storedBytes("t1"), 7u);
  EXPECT_EQ(records.totalStoredBytes(), 7u);
  // Asks for one hash the tour holds and one it does not; only the held one comes back, with its
  // size.
  EXPECT_EQ(records.contentsOf("t1", {sha256Hex("page"), sha256Hex("none")}),
            (std::vector<std::pair<std::string, std::uint64_t>>{{sha256Hex("page"), 4}}));
  // The first claim finds the lease at 0 and sets it to 700. At 200 it is still running, and at
  // 701 it has run out, so the tour can be claimed without a release.
  EXPECT_TRUE(records.claimPublication("t1", 100, 700));
  EXPECT_FALSE(records.claimPublication("t1", 200, 800));
  EXPECT_TRUE(records.claimPublication("t1", 701, 1300));
  records.releasePublication("t1");
  // The new list names page but not old, so old is dropped, and since no other tour holds it, it
  // is answered as unused.
  const auto unused = records.publish("t1", {{"index.html", sha256Hex("page"), 4}}, "Lobby", at);
  ASSERT_TRUE(unused);
  EXPECT_EQ(*unused, std::vector<std::string>{sha256Hex("old")});
  EXPECT_EQ(records.find("t1")->status, TourStatus::Live);
  EXPECT_EQ(records.liveFile("t1", "index.html")->sha256, sha256Hex("page"));
  EXPECT_TRUE(records.takeOffline("t1", at));
  // Page was still held while the tour was offline; removal drops it as well.
  EXPECT_EQ(records.remove("t1", "Gone.", at), std::vector<std::string>{sha256Hex("page")});
  EXPECT_EQ(records.find("t1")->removedReason, "Gone.");
  // Removal is final: contents, a publication and going offline are each refused from here on.
  EXPECT_FALSE(records.addContent("t1", sha256Hex("new"), 3));
  EXPECT_FALSE(records.publish("t1", {}, "Lobby", at));
  EXPECT_FALSE(records.takeOffline("t1", at));
  // Created in 2020, before the 2025 limit below. It is also the only unpublished tour, as t1 is
  // removed, so exactly its one content is answered.
  ASSERT_TRUE(records.create({"t3", "old-aaaaa", "Old", "", "", TourStatus::Unpublished, "2020-01-01T00:00:00.000Z", at, ""}));
  ASSERT_TRUE(records.addContent("t3", sha256Hex("abandoned"), 9));
  EXPECT_EQ(records.expireUnpublished("2025-01-01T00:00:00.000Z"), std::vector<std::string>{sha256Hex("abandoned")});
  // A second connection finds the schema migrated and migrates nothing again.
  PostgresTourRecords again(database);
  EXPECT_EQ(again.schemaVersion(), 1);
  // Expiry dropped the contents of t3 but kept its record, so its slug stays taken.
  EXPECT_EQ(again.find("t3")->slug, "old-aaaaa");
}

// Records whose publication waits, once the tour is claimed, until the test lets it go on.
class HeldPublication final : public TourRecords {
 public:
  explicit HeldPublication(TourRecords& records) : records_(records) {}
  // `entered` tells the test that publish was reached, and `release` lets it continue. A promise
  // can be set only once, so one object can hold just one publication.
  std::promise<void> entered;
  std::promise<void> release;

  bool create(const TourRecord& tour) override { return records_.create(tour); }
  std::optional<TourRecord> find(const std::string& tourId) override { return records_.find(tourId); }
  std::optional<TourRecord> findBySlug(const std::string& slug) override { return records_.findBySlug(slug); }
  bool takeOffline(const std::string& tourId, const std::string& at) override { return records_.takeOffline(tourId, at); }
  std::vector<std::string> remove(const std::string& tourId, const std::string& reason, const std::string& at) override {
    return records_.remove(tourId, reason, at);
  }
  bool addContent(const std::string& tourId, const std::string& sha256, std::uint64_t size) override {
    return records_.addContent(tourId, sha256, size);
  }
  std::vector<std::pair<std::string, std::uint64_t>> contentsOf(const std::string& tourId, const std::set<std::string>& hashes) override {
    return records_.contentsOf(tourId, hashes);
  }
  std::uint64_t storedBytes(const std::string& tourId) override { return records_.storedBytes(tourId); }
  std::uint64_t totalStoredBytes() override { return records_.totalStoredBytes(); }
  std::vector<std::string> expireUnpublished(const std::string& createdBefore) override { return records_.expireUnpublished(createdBefore); }
  bool claimPublication(const std::string& tourId, std::int64_t now, std::int64_t leaseEnd) override {
    return records_.claimPublication(tourId, now, leaseEnd);
  }
  void releasePublication(const std::string& tourId) override { records_.releasePublication(tourId); }
  std::optional<std::vector<std::string>> publish(const std::string& tourId, const std::vector<FileEntry>& files,
                                                  const std::string& title, const std::string& at) override {
    // Signals first and waits after, or both sides would wait for each other. The wait comes
    // before the real publish, so this call holds no row lock meanwhile and the other instance's
    // statements on the tour are not blocked by it.
    entered.set_value();
    release.get_future().wait();
    return records_.publish(tourId, files, title, at);
  }
  std::optional<FileEntry> liveFile(const std::string& tourId, const std::string& path) override { return records_.liveFile(tourId, path); }

 private:
  TourRecords& records_;
};

// One service instance on the shared database and content folder.
struct Instance {
  Instance(ServiceOptions options, TourRecords& records, BlobStore& blobs) : service(std::move(options), records, blobs) {
    // Binding happens here and not on the thread, so client() can ask for the port as soon as the
    // constructor returns.
    EXPECT_TRUE(service.bind());
    serving = std::thread([this] { service.run(); });
  }
  ~Instance() {
    // stop() has to come before join(), which waits for run() to return; destroying a thread that
    // was not joined would end the program.
    service.stop();
    serving.join();
  }
  httplib::Client client() const { return httplib::Client("127.0.0.1", service.port()); }
  ToursService service;
  std::thread serving;
};

TEST_F(PostgresRecordsTest, TwoInstancesPublishingOneTourAtOnce) {
  const fs::path blobsFolder = fs::temp_directory_path() / ("orivex-pg-blobs-" + randomHex(6));
  DiskBlobStore blobs(blobsFolder);
  // Each instance gets its own records and so its own connection pool, as two processes would.
  // They meet only in the database and the blob store.
  PostgresTourRecords firstRecords(database);
  PostgresTourRecords secondRecords(database);
  // Only the first instance's records are wrapped, so a publication through the second one never
  // waits.
  HeldPublication held(firstRecords);
  ServiceOptions options;
  options.maxFileBytes = 1000;
  options.maxTourBytes = 2500;
  Instance first(options, held, blobs);
  Instance second(options, secondRecords, blobs);
  httplib::Client one = first.client();
  httplib::Client two = second.client();

  auto created = one.Post("/api/v1/tours", Json({{"slug", "lobby"}}).dump(), "application/json");
  ASSERT_TRUE(created);
  const Json tour = Json::parse(created->body);
  const httplib::Headers keyed = {{"Authorization", "Bearer " + tour["ownerKey"].get<std::string>()}};
  const std::string base = "/api/v1/tours/" + tour["tourId"].get<std::string>();
  const auto upload = [&](httplib::Client& via, const std::string& bytes) {
    auto res = via.Put((base + "/blobs/" + sha256Hex(bytes)).c_str(), keyed, bytes, "application/octet-stream");
    // No answer at all counts as 0, so the checks for 200 below fail instead of reading an empty
    // result.
    return res ? res->status : 0;
  };
  const auto filesOf = [](const std::string& page, const std::string& picture) {
    return Json({{"files", listOf({{"index.html", page}, {"a.jpg", picture}})}}).dump();
  };
  // Version 1 through the second instance; the uploads of version 2 through both.
  ASSERT_EQ(upload(two, "page 1"), 200);
  ASSERT_EQ(upload(two, "picture 1"), 200);
  // This has to go through the second instance: through the first it would wait in HeldPublication
  // for a release that comes only later, and would use up its promises.
  auto published = two.Post((base + "/publish").c_str(), keyed, filesOf("page 1", "picture 1"), "application/json");
  ASSERT_TRUE(published && published->status == 200);
  ASSERT_EQ(upload(one, "page 2"), 200);
  ASSERT_EQ(upload(two, "picture 2"), 200);

  // Runs on another thread because the request does not return until `release` is set further
  // down.
  auto winner = std::async(std::launch::async, [&] {
    auto res = one.Post((base + "/publish").c_str(), keyed, filesOf("page 2", "picture 2"), "application/json");
    return res ? res->status : 0;
  });
  // Makes sure that the first instance is already inside its publication. Without this wait the
  // second request could come first and win.
  held.entered.get_future().wait();
  // While the first instance holds the publication, the second refuses another one and visitors
  // still see version 1 whole.
  auto loser = two.Post((base + "/publish").c_str(), keyed, filesOf("page 1", "picture 2"), "application/json");
  ASSERT_TRUE(loser);
  // The refused list mixes page 1 with picture 2. Had it been published, the two reads below would
  // not find version 1 whole.
  EXPECT_EQ(loser->status, 409);
  EXPECT_EQ(apiCode(loser), "publication_running");
  const std::string slug = tour["slug"];
  // The contents of version 2 are uploaded by now, but the visible files are still those of
  // version 1, because only publish changes them.
  EXPECT_EQ(two.Get(("/" + slug + "/").c_str())->body, "page 1");
  EXPECT_EQ(two.Get(("/" + slug + "/a.jpg").c_str())->body, "picture 1");
  held.release.set_value();
  // get() waits for the answer, so the publication is over before the reads that follow.
  EXPECT_EQ(winner.get(), 200);
  // Then version 2 whole, through either instance.
  for (httplib::Client* via : {&one, &two}) {
    // The second instance took no part in this publication; it sees version 2 because visible
    // files are looked up in the shared database.
    EXPECT_EQ(via->Get(("/" + slug + "/").c_str())->body, "page 2");
    EXPECT_EQ(via->Get(("/" + slug + "/a.jpg").c_str())->body, "picture 2");
  }
  fs::remove_all(blobsFolder);
}

}  // namespace
}  // namespace orivex::tours
