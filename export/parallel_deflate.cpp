/*
 * Compresses files on worker threads and hands the results to a consumer by index. Workers claim
 * indexes in list order under the mutex, read and deflate without holding it, then store the
 * result and mark it done. The consumer pairs get with release, and a release moves the window
 * that limits how far the workers run ahead. One condition variable carries the wake-ups in both
 * directions, hence notify_all.
 */
#include "export/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "core/command_records.h"
#include "store/file_io.h"

namespace orivex::exporter {

namespace {

constexpr int kLevel = 6;

// Raw Deflate (no zlib header), as a ZIP entry carries it.
bool deflateRaw(const std::string& input, std::string& output) {
  z_stream stream{};
  // The largest hash table (memory level 9) finds matches with fewer
  // collisions: about a quarter less time than the default 8, same level.
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  output.resize(deflateBound(&stream, input.size()));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  // zlib counts in 32-bit units; feed and drain in pieces below that limit.
  constexpr std::size_t kPiece = std::numeric_limits<uInt>::max() / 2;
  std::size_t inLeft = input.size();
  std::size_t outLeft = output.size();
  int status = Z_OK;
  while (status == Z_OK) {
    const std::size_t in = std::min(inLeft, kPiece);
    const std::size_t out = std::min(outLeft, kPiece);
    stream.avail_in = static_cast<uInt>(in);
    stream.avail_out = static_cast<uInt>(out);
    // Z_FINISH goes with the last piece and is repeated while output is still pending. Empty input
    // makes in and inLeft both 0, so the first call already finishes the stream.
    status = deflate(&stream, in == inLeft ? Z_FINISH : Z_NO_FLUSH);
    inLeft -= in - stream.avail_in;
    outLeft -= out - stream.avail_out;
  }
  const bool finished = status == Z_STREAM_END;
  output.resize(output.size() - outLeft);
  deflateEnd(&stream);
  return finished;
}

std::uint32_t crcOf(const std::string& bytes) {
  uLong crc = crc32(0, nullptr, 0);
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - offset, 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + offset), static_cast<uInt>(piece));
    offset += piece;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace

// The threads start in the body, once the members they use are built. Zero threads still gives one
// worker, with a window of 1.
ParallelDeflater::ParallelDeflater(std::vector<std::filesystem::path> files, unsigned threads)
    : files_(std::move(files)), results_(files_.size()), done_(files_.size(), false), window_(threads + 1) {
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) workers_.emplace_back([this] { work(); });
}

ParallelDeflater::~ParallelDeflater() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a worker between testing its condition and falling asleep cannot
    // miss the wake-up. A worker busy with a file finishes it before it sees the flag.
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

const DeflatedFile& ParallelDeflater::get(std::size_t index) {
  std::unique_lock lock(mutex_);
  // With 3 threads the window is 4: files 0 to 3 can be taken before any release, but get(4) waits
  // until a release moves the window.
  changed_.wait(lock, [&] { return done_[index]; });
  return results_[index];
}

void ParallelDeflater::release(std::size_t index) {
  {
    std::lock_guard lock(mutex_);
    std::string().swap(results_[index].compressed);
    released_ = std::max(released_, index + 1);
  }
  changed_.notify_all();
}

void ParallelDeflater::work() {
  for (;;) {
    std::size_t index;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || (next_ < files_.size() && next_ < released_ + window_); });
      if (stopping_) return;
      index = next_++;
    }
    DeflatedFile result;
    Result<std::string> bytes = store::readFileBytes(files_[index]);
    if (!bytes) {
      result.error = bytes.error().message();
    } else {
      result.size = bytes.value().size();
      result.crc = crcOf(bytes.value());
      if (!deflateRaw(bytes.value(), result.compressed)) result.error = "Could not compress " + pathText(files_[index]);
      result.compressedSize = result.compressed.size();
    }
    {
      std::lock_guard lock(mutex_);
      results_[index] = std::move(result);
      done_[index] = true;
    }
    changed_.notify_all();
  }
}

}  // namespace orivex::exporter
