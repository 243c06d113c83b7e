#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "services/tours/storage.h"

struct pg_conn;

namespace orivex::tours {

class PostgresTourRecords;

// A connection taken from the records' pool for one call, given back when it goes out of scope.
class PgConnection {
 public:
  PgConnection(PostgresTourRecords& records, pg_conn* db) : records_(&records), db_(db) {}
  PgConnection(PgConnection&& other) noexcept : records_(std::exchange(other.records_, nullptr)), db_(other.db_) {}
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;
  PgConnection& operator=(PgConnection&&) = delete;
  ~PgConnection();
  operator pg_conn*() const { return db_; }

 private:
  PostgresTourRecords* records_;
  pg_conn* db_;
};

// Tour records in a PostgreSQL database, which several instances of the service can share. A few
// connections, each used by one call at a time, so that visitors' lookups do not wait in one line;
// the schema is brought up to date by versioned migrations when it opens.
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
  friend class PgConnection;
  static constexpr std::size_t kMaxConnections = 8;

  std::optional<TourRecord> findWhere(const char* column, const std::string& value);
  pg_conn* connect() const;
  // An idle connection, a new one while there are fewer than kMaxConnections, or the next one given back.
  PgConnection lease();
  void giveBack(pg_conn* db);

  std::string connection_;
  std::mutex lock_;
  std::condition_variable returned_;
  std::vector<pg_conn*> idle_;
  std::size_t open_ = 0;
};

}  // namespace orivex::tours
