#pragma once

#include <mutex>
#include <string>

#include "services/tours/storage.h"

struct pg_conn;

namespace orivex::tours {

// Tour records in a PostgreSQL database, which several instances of the service can share. One
// connection, used by one request at a time; the schema is brought up to date by versioned
// migrations when it opens.
class PostgresTourRecords final : public TourRecords {
 public:
  // Connects (a libpq connection string or postgresql:// address) and migrates; throws
  // std::runtime_error when it cannot.
  explicit PostgresTourRecords(const std::string& connection);
  ~PostgresTourRecords() override;
  PostgresTourRecords(const PostgresTourRecords&) = delete;
  PostgresTourRecords& operator=(const PostgresTourRecords&) = delete;

  bool create(const TourRecord& tour) override;
  std::optional<TourRecord> find(const std::string& tourId) override;
  std::optional<TourRecord> findBySlug(const std::string& slug) override;
  bool takeOffline(const std::string& tourId, const std::string& at) override;
  std::vector<std::string> remove(const std::string& tourId, const std::string& reason, const std::string& at) override;
  bool addContent(const std::string& tourId, const std::string& sha256, std::uint64_t size) override;
  std::vector<std::pair<std::string, std::uint64_t>> contentsOf(const std::string& tourId,
                                                              const std::set<std::string>& hashes) override;
  std::uint64_t storedBytes(const std::string& tourId) override;
  std::uint64_t totalStoredBytes() override;
  std::vector<std::string> expireUnpublished(const std::string& createdBefore) override;
  bool claimPublication(const std::string& tourId, std::int64_t now, std::int64_t leaseEnd) override;
  void releasePublication(const std::string& tourId) override;
  std::optional<std::vector<std::string>> publish(const std::string& tourId, const std::vector<FileEntry>& files,
                                                  const std::string& title, const std::string& at) override;
  std::optional<FileEntry> liveFile(const std::string& tourId, const std::string& path) override;

  // The schema version the database is at.
  int schemaVersion();

 private:
  std::optional<TourRecord> findWhere(const char* column, const std::string& value);
  std::vector<std::string> dropUnusedContents(const std::string& tourId);

  std::mutex lock_;
  pg_conn* db_ = nullptr;
};

}  // namespace orivex::tours
