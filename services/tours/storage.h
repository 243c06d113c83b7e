#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "services/tours/file_list.h"

// Where the service keeps its records and its file contents. The service talks only to these two
// interfaces, so that records can move to another database and contents to object storage without
// touching the HTTP side.
namespace orivex::tours {

enum class TourStatus { Unpublished, Live, Offline, Removed };

// The status as records store it and the API answers it ("unpublished", "live", "offline", "removed").
const char* statusText(TourStatus status);
TourStatus statusFrom(std::string_view text);

struct TourRecord {
  std::string id;
  std::string slug;
  std::string title;
  std::string installId;
  std::string ownerKeyHash;
  TourStatus status = TourStatus::Unpublished;
  std::string createdAt;
  std::string updatedAt;
  // Why the service's operator removed the tour (shown to its owner).
  std::string removedReason;
};

class TourRecords {
 public:
  virtual ~TourRecords() = default;

  // Adds a new tour; false when its slug is already taken.
  virtual bool create(const TourRecord& tour) = 0;
  virtual std::optional<TourRecord> find(const std::string& tourId) = 0;
  virtual std::optional<TourRecord> findBySlug(const std::string& slug) = 0;
  // Takes a tour offline (its files stay, so a later publication can reuse them); false when the tour
  // was removed.
  virtual bool takeOffline(const std::string& tourId, const std::string& at) = 0;

  // Removes a tour for good (its link stays taken): its files leave it; answers the contents that no
  // tour uses any more.
  virtual std::vector<std::string> remove(const std::string& tourId, const std::string& reason, const std::string& at) = 0;

  // Notes that a tour uploaded a content; a tour may publish only contents it uploaded itself. False
  // when the tour was removed (checked together with the write).
  virtual bool addContent(const std::string& tourId, const std::string& sha256, std::uint64_t size) = 0;
  // The sizes of the given contents that the tour has uploaded (absent ones are left out).
  virtual std::vector<std::pair<std::string, std::uint64_t>> contentsOf(const std::string& tourId,
                                                                      const std::set<std::string>& hashes) = 0;
  // Bytes of every content the tour holds.
  virtual std::uint64_t storedBytes(const std::string& tourId) = 0;
  // Bytes of every content any tour holds, each content counted once.
  virtual std::uint64_t totalStoredBytes() = 0;
  // Drops the contents of tours never published that were created before `createdBefore` (a time as
  // the records keep it); answers the contents no tour uses any more.
  virtual std::vector<std::string> expireUnpublished(const std::string& createdBefore) = 0;

  // Claims the tour's single publication slot until `leaseEnd` (Unix seconds); false while another
  // publication holds it. A claim that was never released ends by itself at its lease end.
  virtual bool claimPublication(const std::string& tourId, std::int64_t now, std::int64_t leaseEnd) = 0;
  virtual void releasePublication(const std::string& tourId) = 0;

  // Makes `files` the tour's visible files and the tour live under `title`, all at once: visitors see
  // either the old list or the new one. Contents the tour no longer uses are dropped from it; answers
  // those that no tour uses any more, once the change is durable. Nothing when the tour was removed
  // (checked together with the write).
  virtual std::optional<std::vector<std::string>> publish(const std::string& tourId, const std::vector<FileEntry>& files,
                                           const std::string& title, const std::string& at) = 0;
  // The visible file at `path` of a tour.
  virtual std::optional<FileEntry> liveFile(const std::string& tourId, const std::string& path) = 0;
};

// Reads one stored content.
class BlobReader {
 public:
  virtual ~BlobReader() = default;
  virtual std::uint64_t size() const = 0;
  // Reads up to `length` bytes at `offset`; 0 at the end or on failure.
  virtual std::size_t read(std::uint64_t offset, char* buffer, std::size_t length) = 0;
};

// Receives one content while it arrives; nothing of it is visible until `keep`. Dropping an upload
// that was not kept discards its bytes.
class BlobUpload {
 public:
  virtual ~BlobUpload() = default;
  virtual bool append(const char* data, std::size_t size) = 0;
  // Stores the received bytes as the content with this hash.
  virtual bool keep(const std::string& sha256) = 0;
};

class BlobStore {
 public:
  virtual ~BlobStore() = default;
  virtual std::unique_ptr<BlobUpload> beginUpload() = 0;
  virtual bool has(const std::string& sha256) = 0;
  virtual std::unique_ptr<BlobReader> open(const std::string& sha256) = 0;
  virtual void remove(const std::string& sha256) = 0;
};

}  // namespace orivex::tours
