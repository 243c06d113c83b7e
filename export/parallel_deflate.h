#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Compresses a list of files with raw Deflate (level 6) on a few threads, a
// bounded number of files ahead of the consumer, which takes them strictly in
// list order. Each file is read whole into memory, compressed, and its bytes
// are dropped once the consumer has released it.
namespace orivex::exporter {

struct DeflatedFile {
  std::uint64_t size = 0;  // bytes of the file
  std::uint32_t crc = 0;   // CRC-32 of the file's bytes
  std::uint64_t compressedSize = 0;
  std::string compressed;  // raw Deflate stream; emptied on release
  std::string error;       // the system's message when the file could not be read
};

class ParallelDeflater {
 public:
  ParallelDeflater(std::vector<std::filesystem::path> files, unsigned threads);
  ~ParallelDeflater();
  ParallelDeflater(const ParallelDeflater&) = delete;
  ParallelDeflater& operator=(const ParallelDeflater&) = delete;

  // Waits until file `index` is compressed.
  const DeflatedFile& get(std::size_t index);
  // Frees the compressed bytes of file `index` (size, CRC and error stay) and
  // lets the workers move on.
  void release(std::size_t index);

 private:
  void work();

  std::vector<std::filesystem::path> files_;
  std::vector<DeflatedFile> results_;
  std::vector<bool> done_;
  std::size_t next_ = 0;      // next file a worker takes
  std::size_t released_ = 0;  // files before this index have been released
  std::size_t window_;        // most files compressed ahead of the consumer
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> workers_;
};

}  // namespace orivex::exporter
