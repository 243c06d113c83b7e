#pragma once

#include <filesystem>

#include "services/tours/storage.h"

namespace orivex::tours {

// Contents as files named by their hash: `<root>/ab/abcdef…`. Uploads arrive in `<root>/incoming/`
// and are renamed into place whole.
class DiskBlobStore final : public BlobStore {
 public:
  // Creates the folders it needs; throws std::runtime_error when it cannot.
  explicit DiskBlobStore(std::filesystem::path root);

  // Deletes uploads cut off by an earlier stop of the service (call before serving).
  void discardUnfinishedUploads();

  std::unique_ptr<BlobUpload> beginUpload() override;
  bool has(const std::string& sha256) override;
  std::unique_ptr<BlobReader> open(const std::string& sha256) override;
  void remove(const std::string& sha256) override;

 private:
  std::filesystem::path pathOf(const std::string& sha256) const;

  std::filesystem::path root_;
};

}  // namespace orivex::tours
