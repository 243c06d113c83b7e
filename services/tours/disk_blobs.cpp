/*
 * Stores each content as a file named by its hash and hands out objects to write and read them. An
 * upload writes to a temporary file, and keep() flushes it and renames it to its final place, so a
 * half-written file does not appear under a hash. Any upload not kept is deleted by its
 * destructor. Callers append first and call keep() last, as it closes the file.
 */
#include "services/tours/disk_blobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>

#include "core/file_descriptor.h"

namespace fs = std::filesystem;

namespace orivex::tours {
namespace {

class DiskBlobReader final : public BlobReader {
 public:
  DiskBlobReader(FileDescriptor file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  std::uint64_t size() const override { return size_; }
  // May return fewer bytes than asked for. The end of the file and a read error both give 0, so
  // the caller has to compare its progress with size().
  std::size_t read(std::uint64_t offset, char* buffer, std::size_t length) override {
    while (true) {
      // pread takes its own offset and leaves the descriptor's file position alone, so reads may
      // come in any order.
      const ssize_t got = ::pread(file_.get(), buffer, length, static_cast<off_t>(offset));
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return 0;
    }
  }

 private:
  FileDescriptor file_;
  std::uint64_t size_;
};

class DiskBlobUpload final : public BlobUpload {
 public:
  DiskBlobUpload(FileDescriptor file, fs::path temporary, std::function<fs::path(const std::string&)> target)
      : file_(std::move(file)), temporary_(std::move(temporary)), target_(std::move(target)) {}
  ~DiskBlobUpload() override {
    // After a successful keep() the temporary name is gone; before that, the unfinished file still
    // has to be removed.
    if (!kept_) {
      std::error_code ignored;
      fs::remove(temporary_, ignored);
    }
  }
  bool append(const char* data, std::size_t size) override {
    // write may take just part of the data, so the loop moves on by what was taken until nothing
    // is left.
    while (size > 0) {
      const ssize_t written = ::write(file_.get(), data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }
  bool keep(const std::string& sha256) override {
    // The bytes must be on disk before the rename, or a crash could leave the final name on a file
    // with missing content.
    if (::fsync(file_.get()) != 0 || file_.close()) return false;
    // The given hash is not compared with the written bytes here. Text that is not a hash makes
    // pathOf throw, and the destructor then deletes the temporary file.
    const fs::path target = target_(sha256);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) return false;
    // The name is the hash of the bytes: replacing an existing copy changes nothing.
    if (::rename(temporary_.c_str(), target.c_str()) != 0) return false;
    kept_ = true;
    return true;
  }

 private:
  FileDescriptor file_;
  fs::path temporary_;
  std::function<fs::path(const std::string&)> target_;
  bool kept_ = false;
};

}  // namespace

DiskBlobStore::DiskBlobStore(fs::path root) : root_(std::move(root)) {
  std::error_code error;
  fs::create_directories(root_ / "incoming", error);
  if (error) throw std::runtime_error("Could not create the content folder " + root_.string() + ": " + error.message());
}

void DiskBlobStore::discardUnfinishedUploads() {
  std::error_code error;
  // If the folder cannot be read, the iterator equals the end and nothing is deleted.
  for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "incoming", error)) {
    std::error_code ignored;
    fs::remove(entry.path(), ignored);
  }
}

fs::path DiskBlobStore::pathOf(const std::string& sha256) const {
  // This check keeps other text, such as "../x", from becoming part of a path.
  if (!isSha256Hex(sha256)) throw std::invalid_argument("not a content hash");
  return root_ / sha256.substr(0, 2) / sha256;
}

std::unique_ptr<BlobUpload> DiskBlobStore::beginUpload() {
  std::string name = (root_ / "incoming" / "upload-XXXXXX").string();
  // mkostemp replaces the X characters inside name, so the path has to be built from name after
  // this call.
  FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
  if (!file.valid()) return nullptr;
  // The upload calls back into this store for the final path, so the store must outlive it.
  return std::make_unique<DiskBlobUpload>(std::move(file), fs::path(name),
                                          [this](const std::string& sha256) { return pathOf(sha256); });
}

bool DiskBlobStore::has(const std::string& sha256) {
  struct stat info {};
  return isSha256Hex(sha256) && ::lstat(pathOf(sha256).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::unique_ptr<BlobReader> DiskBlobStore::open(const std::string& sha256) {
  if (!isSha256Hex(sha256)) return nullptr;
  // A symbolic link is refused, and O_NONBLOCK keeps the open from hanging on a named pipe.
  FileDescriptor file(::open(pathOf(sha256).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  // Type and size are read from the opened descriptor, so they describe the very file that will be
  // read.
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  return std::make_unique<DiskBlobReader>(std::move(file), static_cast<std::uint64_t>(info.st_size));
}

void DiskBlobStore::remove(const std::string& sha256) {
  if (!isSha256Hex(sha256)) return;
  std::error_code ignored;
  fs::remove(pathOf(sha256), ignored);
}

}  // namespace orivex::tours
