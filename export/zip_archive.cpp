#include "export/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "export/parallel_deflate.h"
#include "core/command_records.h"
#include "core/utf8.h"
#include "store/file_io.h"

namespace orivex::exporter {

namespace fs = std::filesystem;

namespace {

// 1980-01-01 00:00:00 in MS-DOS form: the earliest date a ZIP entry can carry.
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// A regular file with mode 0644, in the upper half of the external attributes.
constexpr zip_uint32_t kUnixRegularFile0644 = 0100644u << 16;
// Entries are written without ZIP64 extras.
constexpr std::uintmax_t kMaxEntryBytes = 0xFFFFFFFFu;

CommandError archiveError(zip_t* archive) { return CommandError::filesystem(zip_strerror(archive)); }

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

// One archive entry whose bytes come already deflated from the deflater, so
// that libzip copies them as they are. libzip asks for the entry's data in
// archive order while it writes the archive out; the deflater works ahead.
struct EntrySource {
  ParallelDeflater* deflater;
  std::size_t index;
  std::string* failure;  // the first read failure, for the caller's message
  std::size_t offset = 0;
  zip_error_t error{};

  ~EntrySource() { zip_error_fini(&error); }

  static zip_int64_t call(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<EntrySource*>(self)->handle(data, length, command);
  }

  zip_int64_t fail(const std::string& message) {
    if (failure->empty()) *failure = message;
    zip_error_set(&error, ZIP_ER_READ, EIO);
    return -1;
  }

  zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      case ZIP_SOURCE_STAT: {
        const DeflatedFile& file = deflater->get(index);
        if (!file.error.empty()) return fail(file.error);
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        stat->size = file.size;
        stat->comp_size = file.compressedSize;
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->crc = file.crc;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_OPEN:
        offset = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        const DeflatedFile& file = deflater->get(index);
        const std::size_t count = std::min<std::size_t>(length, file.compressed.size() - offset);
        std::memcpy(data, file.compressed.data() + offset, count);
        offset += count;
        return static_cast<zip_int64_t>(count);
      }
      case ZIP_SOURCE_CLOSE:
        deflater->release(index);
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error, data, length);
      case ZIP_SOURCE_FREE:
        return 0;
      default:
        zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

// A name as UTF-8 bytes (on POSIX the name's bytes as they are, valid UTF-8 or not).
std::string nameBytes(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// What an entry of the package folder is, without following a link.
fs::file_type entryType(const fs::path& path) {
  Result<store::EntryType> type = store::entryTypeOf(path);
  if (!type) return fs::file_type::unknown;
  switch (type.value()) {
    case store::EntryType::RegularFile: return fs::file_type::regular;
    case store::EntryType::Folder: return fs::file_type::directory;
    case store::EntryType::Link: return fs::file_type::symlink;
    default: return fs::file_type::unknown;
  }
}

}  // namespace

fs::path archivePathFor(const fs::path& packageDir) {
  fs::path named = packageDir;
  // "out/tour/" and "out/tour/." name the folder "tour".
  while (named.has_relative_path() && (named.filename().empty() || named.filename() == ".")) {
    named = named.parent_path();
  }
  const std::string name = named.has_relative_path() ? nameBytes(named.filename()) : std::string();
  if (name.empty() || name == ".." || name == "." || !utf8::isValid(name)) return packageDir / "tour.zip";
  return named.parent_path() / pathFromText(name + ".zip");
}

Result<std::vector<std::string>> packageEntries(const fs::path& packageDir, const fs::path& skip) {
  const fs::path skipNormal = skip.empty() ? fs::path() : skip.lexically_normal();
  std::vector<std::string> files;
  std::vector<std::pair<fs::path, std::string>> folders{{packageDir, std::string()}};
  while (!folders.empty()) {
    const auto [folder, prefix] = std::move(folders.back());
    folders.pop_back();
    std::vector<std::pair<std::string, fs::file_type>> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      entries.emplace_back(nameBytes(it->path().filename()), entryType(it->path()));
    }
    if (error) return CommandError::filesystem(error.message());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, type] : entries) {
      if (type == fs::file_type::directory) {
        folders.emplace_back(folder / pathFromText(name), prefix + name + "/");
      } else if (type == fs::file_type::regular) {
        if (!skipNormal.empty() && (folder / pathFromText(name)).lexically_normal() == skipNormal) continue;
        files.push_back(prefix + name);
      }
    }
  }
  return files;
}

Status writePackageArchive(const fs::path& packageDir, const fs::path& archivePath) {
  Result<std::vector<std::string>> entries = packageEntries(packageDir, archivePath);
  if (!entries) return entries.error();

  std::vector<fs::path> files;
  for (const std::string& name : entries.value()) {
    // Unzip programs read "\" as a folder separator, so such a name could
    // unpack outside the folder it is unpacked into.
    if (name.find('\\') != std::string::npos) {
      return CommandError::invalidAssetContents("Unsafe file name in export package: " + toValidUtf8(name));
    }
    std::error_code sizeError;
    const fs::path file = packageDir / pathFromText(name);
    const std::uintmax_t size = fs::file_size(file, sizeError);
    if (sizeError) return CommandError::filesystem(sizeError.message());
    if (size > kMaxEntryBytes) return CommandError::filesystem("File too large for the archive: " + name);
    files.push_back(file);
  }
  // Deflate is the slow part: it runs on every core, a few files ahead of the writer.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  ParallelDeflater deflater(std::move(files), threads);
  std::string readFailure;
  std::vector<std::unique_ptr<EntrySource>> sources;
  // Declared after the deflater and the sources: discarding the archive still calls into its sources.
  int openError = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(nameBytes(archivePath).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &openError));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, openError);
    CommandError failure = CommandError::filesystem(zip_error_strerror(&error));
    zip_error_fini(&error);
    return failure;
  }
  for (std::size_t i = 0; i < entries.value().size(); ++i) {
    const std::string& name = entries.value()[i];
    sources.push_back(std::make_unique<EntrySource>(EntrySource{&deflater, i, &readFailure}));
    zip_error_init(&sources.back()->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(&EntrySource::call, sources.back().get(), &error);
    if (source == nullptr) {
      CommandError failure = CommandError::filesystem(zip_error_strerror(&error));
      zip_error_fini(&error);
      return failure;
    }
    const zip_flags_t encoding = utf8::isValid(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
    const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, encoding);
    if (index < 0) {
      zip_source_free(source);
      return archiveError(archive.get());
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    // The method comes from the source (Deflate, level 6, done by the deflater);
    // setting it again here would make libzip inflate and deflate every entry anew.
    if (zip_file_set_dostime(archive.get(), entry, kDosTime, kDosDate, 0) != 0 ||
        zip_file_set_external_attributes(archive.get(), entry, 0, ZIP_OPSYS_UNIX, kUnixRegularFile0644) != 0) {
      return archiveError(archive.get());
    }
  }
  if (zip_close(archive.get()) != 0) {
    if (!readFailure.empty()) return CommandError::filesystem(readFailure);
    return archiveError(archive.get());
  }
  archive.release();
  return Done{};
}

}  // namespace orivex::exporter
