#pragma once

#include <filesystem>
#include <mutex>

#include "services/tours/storage.h"

struct sqlite3;

namespace orivex::tours {

// Tour records in one SQLite database file. One connection, used by one request at a time.
class SqliteTourRecords final : public TourRecords {
 public:
  // Opens or creates the database; throws std::runtime_error when it cannot.
  explicit SqliteTourRecords(const std::filesystem::path& file);
  ~SqliteTourRecords() override;
  SqliteTourRecords(const SqliteTourRecords&) = delete;
  SqliteTourRecords& operator=(const SqliteTourRecords&) = delete;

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

 private:
  std::optional<TourRecord> findWhere(const char* column, const std::string& value);
  // Drops the tour's contents its visible files do not use; answers those no tour holds any more.
  std::vector<std::string> dropUnusedContents(const std::string& tourId);

  std::mutex lock_;
  sqlite3* db_ = nullptr;
};

}  // namespace orivex::tours
