/*
 * Checks the deflater against real files: what it returns must inflate back to the original bytes,
 * a missing file must report the reader's error, and destroying the deflater with files still
 * waiting must not hang. The first test follows the consumer's get and release cycle; the second
 * leaves it after one file.
 */
#include "export/parallel_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "export/test_support.h"
#include "store/file_io.h"

namespace orivex::exporter {
namespace {

namespace fs = std::filesystem;

// Inflates in a single call, so size must be the full original length. A stream that holds more
// ends without Z_STREAM_END and yields the marker text, which fails the comparison.
std::string inflateRaw(const std::string& compressed, std::size_t size) {
  std::string out(size, '\0');
  z_stream stream{};
  inflateInit2(&stream, -MAX_WBITS);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  return status == Z_STREAM_END ? out : "<inflate failed>";
}

TEST(ParallelDeflater, CompressesEveryFileInOrderOfRequest) {
  testing::TempDir temp;
  std::vector<fs::path> files;
  std::vector<std::string> contents;
  for (int i = 0; i < 9; ++i) {
    // Sizes run from 3 bytes (i = 0, just "end") to 63355 (8 * 7919 + 3).
    contents.push_back(std::string(static_cast<std::size_t>(i) * 7919, static_cast<char>('a' + i)) + "end");
    files.push_back(temp.path() / ("f" + std::to_string(i)));
    testing::writeFile(files.back(), contents.back());
  }
  files.push_back(temp.path() / "missing");
  ParallelDeflater deflater(files, 3);
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const DeflatedFile& file = deflater.get(i);
    ASSERT_TRUE(file.error.empty()) << file.error;
    EXPECT_EQ(file.size, contents[i].size());
    EXPECT_EQ(file.compressedSize, file.compressed.size());
    EXPECT_EQ(file.crc, crc32(0, reinterpret_cast<const Bytef*>(contents[i].data()), static_cast<uInt>(contents[i].size())));
    EXPECT_EQ(inflateRaw(file.compressed, contents[i].size()), contents[i]);
    // Needed for progress too: 3 threads give a window of 4, so file 4 is not started before a
    // release.
    deflater.release(i);
    EXPECT_TRUE(deflater.get(i).compressed.empty());
  }
  // The reader's own text for the missing file ("No such file or directory" on POSIX).
  const std::string missing = store::readFileBytes(files.back()).error().message();
  EXPECT_FALSE(missing.empty());
  EXPECT_EQ(deflater.get(contents.size()).error, missing);
}

TEST(ParallelDeflater, StopsCleanlyWhenAbandoned) {
  testing::TempDir temp;
  // All twenty entries name the same file. With 2 threads the window is 3, so entries from index 3
  // on are never taken.
  std::vector<fs::path> files(20, temp.path() / "f");
  testing::writeFile(files.front(), std::string(100000, 'x'));
  ParallelDeflater deflater(files, 2);
  EXPECT_EQ(deflater.get(0).size, 100000u);
}

}  // namespace
}  // namespace orivex::exporter
