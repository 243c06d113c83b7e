// The store's file access on Windows: replacement while others hold the file open, device names,
// links (reparse points) and UTF-16 names.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/command_records.h"
#include "store/file_io.h"
#include "store/project_files.h"
#include "store/test_support.h"

namespace orivex::store {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::strayFiles;
using testing::TempDir;
using testing::writeFile;

// Holds a file open the way an editor or a browser does: reading, letting others write and delete.
class OpenReader {
 public:
  // FILE_SHARE_DELETE is what allows another handle to rename over or delete the file while this
  // one is open. A failed open is kept as INVALID_HANDLE_VALUE, so a test checks valid() before
  // relying on the file being held.
  explicit OpenReader(const fs::path& file)
      : handle_(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~OpenReader() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

TEST(WindowsFileIo, ReplacesAFileThatIsOpenElsewhere) {
  TempDir temp;
  const fs::path file = temp.path() / "project.json";
  writeFile(file, "old");
  {
    // The inner scope closes the reader before the folder is searched for strays: a replaced file
    // that is still held open can keep a name there until its last handle closes.
    OpenReader reader(file);
    ASSERT_TRUE(reader.valid());
    Status written = writeFileAtomically(file, "new contents");
    ASSERT_TRUE(written.ok()) << written.error().displayText();
    // Opening by name finds the new file, although the reader's handle still refers to the old
    // one.
    EXPECT_EQ(readFile(file), "new contents");
  }
  // Once the reader lets go, nothing of the old file or the temporary file is left.
  EXPECT_EQ(strayFiles(temp.path(), {"project.json"}), std::vector<std::string>{});
}

TEST(WindowsFileIo, WritesAndReadsInPieces) {
  TempDir temp;
  const fs::path file = temp.path() / "package.zip";
  Result<AtomicFileWriter> writer = AtomicFileWriter::create(file);
  ASSERT_TRUE(writer.ok()) << writer.error().displayText();
  ASSERT_TRUE(writer.value().append("one ").ok());
  ASSERT_TRUE(writer.value().append(std::string(1 << 20, 'x')).ok());
  EXPECT_FALSE(fs::exists(file));  // nothing at the target before the commit
  // Passing false skips only the flush to disk; the rename over the target still happens.
  ASSERT_TRUE(writer.value().commit(false).ok());
  Result<std::string> read = readFileBytes(file);
  ASSERT_TRUE(read.ok()) << read.error().displayText();
  EXPECT_EQ(read.value(), "one " + std::string(1 << 20, 'x'));

  // The limit is 524,288 bytes and the file has 4 + 1,048,576 = 1,048,580, so the read is refused
  // from the reported size before any byte is fetched.
  Result<std::string> limited = readFileBytes(file, {.maxBytes = 1 << 19});
  ASSERT_FALSE(limited.ok());
  // The message gives the limit in whole MiB, and 524,288 >> 20 is 0.
  EXPECT_EQ(limited.error().displayText(), "Filesystem error: The file is larger than 0 MiB");
}

TEST(WindowsFileIo, DroppedWriterLeavesTheTargetAlone) {
  TempDir temp;
  const fs::path file = temp.path() / "project.json";
  writeFile(file, "kept");
  {
    // The writer goes out of scope without a commit, so its destructor closes the temporary file
    // and deletes it. The target is touched only by the rename in commit.
    Result<AtomicFileWriter> writer = AtomicFileWriter::create(file);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer.value().append("lost").ok());
  }
  EXPECT_EQ(readFile(file), "kept");
  EXPECT_TRUE(strayFiles(temp.path(), {"project.json"}).empty());
}

TEST(WindowsFileIo, RefusesFoldersAndDevices) {
  TempDir temp;
  fs::create_directories(temp.path() / "folder.json");
  // Opening this device succeeds, but its handle is not of type FILE_TYPE_DISK, which is what gets
  // it refused.
  const fs::path nul = L"\\\\.\\NUL";
  struct Case {
    fs::path path;
    std::string expected;
  };
  const Case cases[] = {
      {temp.path() / "folder.json", "Filesystem error: Is a directory"},
      {nul, "Filesystem error: Not a regular file"},
  };
  // The read classifies its handle after opening, while both writes inspect the target beforehand;
  // all three must still report the same text.
  for (const Case& c : cases) {
    const std::string name = pathText(c.path);
    Result<std::string> read = readFileBytes(c.path);
    ASSERT_FALSE(read.ok()) << name;
    EXPECT_EQ(read.error().displayText(), c.expected) << name;
    Status inPlace = writeFileInPlace(c.path, "x");
    ASSERT_FALSE(inPlace.ok()) << name;
    EXPECT_EQ(inPlace.error().displayText(), c.expected) << name;
    Status atomic = writeFileAtomically(c.path, "x");
    ASSERT_FALSE(atomic.ok()) << name;
    EXPECT_EQ(atomic.error().displayText(), c.expected) << name;
  }
  EXPECT_TRUE(fs::is_directory(temp.path() / "folder.json"));
  // The atomic write inspects the target before it creates a temporary file, so a refusal leaves
  // none behind.
  EXPECT_TRUE(strayFiles(temp.path(), {"folder.json"}).empty());
}

// Windows ends its message texts with a line break, which filesystemError strips. The wording
// depends on the system's language, so only the prefix, a non-empty rest and the absence of line
// breaks are checked.
TEST(WindowsFileIo, FailuresCarryTheSystemsMessageOnOneLine) {
  TempDir temp;
  Result<std::string> missing = readFileBytes(temp.path() / "missing.json");
  ASSERT_FALSE(missing.ok());
  const std::string text = missing.error().displayText();
  EXPECT_EQ(text.rfind("Filesystem error: ", 0), 0u) << text;
  EXPECT_GT(text.size(), std::string("Filesystem error: ").size());
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  // A missing file and a missing parent folder give different Windows error codes
  // (ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND); removal counts both as done.
  EXPECT_TRUE(removeFileIfPresent(temp.path() / "missing.json").ok());
  EXPECT_TRUE(removeFileIfPresent(temp.path() / "no-folder" / "missing.json").ok());
}

TEST(WindowsFileIo, PathTextsAreUtf8AndNamesUtf16) {
  TempDir temp;
  // "café ☃" in UTF-8: read in the legacy code page it would name a different file.
  const std::string folder = pathText(temp.path());
  // A hex escape runs on for as long as hex digits follow; here a backslash or a space ends each
  // one.
  const std::string path = folder + "\\caf\xC3\xA9 \xE2\x98\x83\\project.json";
  Result<InProjectFolder<ProjectFile>> saved = saveProjectFile({path, "{}"});
  ASSERT_TRUE(saved.ok()) << saved.error().displayText();
  EXPECT_EQ(saved.value().record.path, path);
  // Looking the file up by its UTF-16 name catches a wrong conversion that saving and loading
  // would share and so hide.
  EXPECT_TRUE(fs::is_regular_file(temp.path() / L"caf\u00E9 \u2603" / L"project.json"));
  Result<InProjectFolder<ProjectFile>> loaded = loadProjectFile(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().displayText();
  EXPECT_EQ(loaded.value().record.contents, "{}");
}

// A symbolic link to a file outside, or nothing when this system makes none.
bool makeLink(const fs::path& link, const fs::path& target) {
  // The flag lets an account without administrator rights create the link when developer mode is
  // on.
  return CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
}

TEST(WindowsFileIo, ReplacesALinkInsteadOfWritingThroughIt) {
  TempDir temp;
  const fs::path outside = temp.path() / "outside.json";
  writeFile(outside, "secret");
  for (const char* name : {"atomic.json", "in-place.json"}) {
    const fs::path link = temp.path() / name;
    if (!makeLink(link, outside)) GTEST_SKIP() << "this system makes no symbolic links (error " << GetLastError() << ")";
    // The two writes get there differently: the atomic one renames its temporary file over the
    // link, the in-place one deletes the link and then creates a file under its name.
    const Status written = std::string(name) == "atomic.json" ? writeFileAtomically(link, "new") : writeFileInPlace(link, "new");
    ASSERT_TRUE(written.ok()) << name << ": " << written.error().displayText();
    EXPECT_EQ(readFile(outside), "secret") << name;
    EXPECT_EQ(readFile(link), "new") << name;
  }
}

TEST(WindowsFileIo, SeesALinkAsALink) {
  TempDir temp;
  const fs::path outside = temp.path() / "outside.json";
  const fs::path link = temp.path() / "project.json";
  writeFile(outside, "secret");
  if (!makeLink(link, outside)) GTEST_SKIP() << "this system makes no symbolic links (error " << GetLastError() << ")";
  // Links are recognised by this attribute alone, so the expectations below cannot hold where the
  // system does not set it.
  const DWORD attributes = GetFileAttributesW(link.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "this system's links are not reparse points";
  }
  EXPECT_EQ(entryTypeOf(link).value(), EntryType::Link);
  // Without following, the handle refers to the link itself, which does not count as a regular
  // file. The default limits follow it and read the target.
  Result<std::string> unfollowed = readFileBytes(link, {.followLink = false});
  ASSERT_FALSE(unfollowed.ok());
  EXPECT_EQ(unfollowed.error().displayText(), "Filesystem error: Not a regular file");
  EXPECT_EQ(readFileBytes(link).value(), "secret");
}

TEST(WindowsFileIo, EntryTypes) {
  TempDir temp;
  writeFile(temp.path() / "file", "x");
  EXPECT_EQ(entryTypeOf(temp.path() / "file").value(), EntryType::RegularFile);
  // A folder can be opened here only because entryTypeOf passes FILE_FLAG_BACKUP_SEMANTICS.
  EXPECT_EQ(entryTypeOf(temp.path()).value(), EntryType::Folder);
  // A missing entry is a successful result with its own type, not an error.
  EXPECT_EQ(entryTypeOf(temp.path() / "missing").value(), EntryType::Missing);
  EXPECT_EQ(entryTypeOf(L"\\\\.\\NUL").value(), EntryType::Other);
}

}  // namespace
}  // namespace orivex::store
