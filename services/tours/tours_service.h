#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "services/tours/guarded_server.h"
#include "services/tours/storage.h"

// The tours service's HTTP side: the publishing API under /api/v1 and the published tours at
// /<slug>/. Records and contents live behind the storage interfaces it is given.
namespace orivex::tours {

struct ServiceOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;
  // The address visitors reach the service at (a reverse proxy's); empty: http://<host>:<port>.
  std::string publicUrl;
  // Where the tours are served, apart from the API: a base address ("https://tours-content.example",
  // tours at /<slug>/) or a host pattern giving each tour its own origin ("https://{slug}.tours.example").
  // Empty: beside the API, on its origin. Requests for that host only ever get tours; tour addresses
  // asked of the API's host are redirected there. The constructor throws std::invalid_argument when it
  // is malformed.
  std::string toursUrl;
  std::uint64_t maxFileBytes = 100ull * 1024 * 1024;
  std::uint64_t maxTourBytes = 1024ull * 1024 * 1024;
  // All contents together (0: no quota).
  std::uint64_t maxTotalBytes = 50ull * 1024 * 1024 * 1024;
  // How long the uploads of a tour that was never published are kept.
  std::chrono::seconds unpublishedLease = std::chrono::hours(72);
  // Set while publishing is paused: the status says so with this message and publishing requests are refused.
  std::optional<std::string> pausedMessage;
  // Time limits and connection caps for clients.
  ConnectionLimits limits;
  // Enables the failure switch and request log under /api/v1/_test/ (never in production).
  bool testFaults = false;
};

class ToursService {
 public:
  ToursService(ServiceOptions options, TourRecords& records, BlobStore& blobs);
  ~ToursService();
  ToursService(const ToursService&) = delete;
  ToursService& operator=(const ToursService&) = delete;

  // Binds the listening socket; false when the address cannot be used.
  bool bind();
  std::uint16_t port() const;
  // The base address of the API and the tours, without a trailing "/".
  std::string baseUrl() const;
  // Serves until `stop` (from any thread); returns at once when `stop` came first.
  void run();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orivex::tours
