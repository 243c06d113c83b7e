#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "core/json.h"
#include "host/shell/bridge_router.h"
#include "host/shell/expected.h"
#include "store/project_assets.h"

// Media files imported into a project's assets/ folder without crossing the bridge as one Base64 text:
// a file the page holds (dropped, or picked with the page's own chooser) is streamed in pieces, each a
// POST to an address of the application's own origin; a file the author picked in the host's own
// open dialog is copied by its path on a worker thread, the page naming it only by an opaque token.
namespace orivex::shell {

// POST orivex://app/host/import?id=<import id>&project=<project file path>&name=<stored name>
//      &offset=<bytes before this piece>[&last=1]
inline constexpr std::string_view kImportPath = "/host/import";
// The bridge's caller key travels in this header: only the editor's own main frame holds it.
inline constexpr std::string_view kCallerKeyHeader = "X-Orivex-Key";
// The most one piece may carry.
inline constexpr std::size_t kMaxImportPiece = 16 << 20;

struct StreamedImportPiece {
  std::string id;  // the page's name for this import (letters, digits and dashes)
  std::string projectPath;
  std::string fileName;
  std::uint64_t offset = 0;
  bool last = false;
};

// Whether a request address is meant for the import (then only importPieceOf may answer it).
bool isImportAddress(std::string_view uri);

// Reads one piece's request; the refusal text when it is not a POST carrying the caller key, or when
// an argument is missing or malformed.
Expected<StreamedImportPiece> importPieceOf(std::string_view method, std::string_view uri, std::string_view givenKey,
                                            std::string_view callerKey);

// The imports under way, by id. Safe to use from any thread; the pieces of one import come one after
// the other. An import that fails, is cancelled or is never finished leaves no file behind.
class RunningImports {
 public:
  // mayWrite answers whether a project folder was opened in this session.
  explicit RunningImports(store::FolderCheck mayWrite) : mayWrite_(std::move(mayWrite)) {}

  // Writes one piece. The piece at offset 0 starts the import (an unfinished one of that id is
  // dropped); any other piece must continue exactly where the written bytes end. After the last
  // piece the file replaces its target. Answers {"written": bytes so far}, or after the last piece the
  // saved asset; a failure drops the import.
  Result<Json> write(const StreamedImportPiece& piece, std::string_view bytes);
  // Drops an import; false when none of that id runs.
  bool cancel(const std::string& id);
  std::size_t size() const;
  // Drops every import and refuses further pieces: the studio is closing, and no temporary file may
  // outlive it.
  void close();

 private:
  struct Import {
    std::mutex mutex;
    std::optional<store::ImportedAssetWriter> writer;
    // Set under `mutex` once the import was dropped by close(): a piece that registered the import
    // just before, and locks it only now, must not open a new temporary file.
    bool closed = false;
  };
  std::shared_ptr<Import> find(const std::string& id) const;
  void drop(const std::string& id, const std::shared_ptr<Import>& import);

  store::FolderCheck mayWrite_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Import>, std::less<>> running_;
  bool closed_ = false;
};

// The files the author picked in the host's own open dialog. The page learns a random token per file,
// never its path, and can have only such a file read, by that token.
class PickedFiles {
 public:
  // Remembers a path the dialog answered; describes it to the page as {token, name, size, type}.
  Json remember(const std::filesystem::path& path);
  std::optional<std::filesystem::path> pathOf(std::string_view token) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::filesystem::path, std::less<>> paths_;
};

// Copies picked files into project folders, each on a worker thread of its own, with the rules of the
// streamed import. Going away cancels every copy and waits for it: no temporary file outlives it.
class PathImports {
 public:
  // Told once, on the copy's thread: the saved asset, or why nothing was stored.
  using Finished = std::function<void(Result<Json>)>;
  PathImports(const PickedFiles& picked, store::FolderCheck mayWrite)
      : picked_(picked), mayWrite_(std::move(mayWrite)) {}
  PathImports(const PathImports&) = delete;
  PathImports& operator=(const PathImports&) = delete;
  ~PathImports() { close(); }

  // Starts copying the file behind `token`; refused at once (done is never called) when the token names
  // no picked file or an import of that id is still running.
  Status start(const std::string& id, std::string_view token, std::string projectPath, std::string fileName, Finished done);
  // Bytes written so far by a running copy; none when no copy of that id runs.
  std::optional<std::uint64_t> written(const std::string& id) const;
  // Asks a running copy to stop (it then fails as cancelled); false when none of that id runs.
  bool cancel(const std::string& id);
  // Removes the file a finished copy stored at `absolutePath` (the page refused what it holds, such as
  // a picture that does not decode); false when no copy of this session stored a file there.
  bool discard(const std::string& absolutePath);
  // Cancels every copy and waits for their threads; later copies are refused.
  void close();

 private:
  struct Copy {
    std::string id;
    std::atomic<bool> cancelled = false;
    std::atomic<bool> finished = false;
    std::atomic<std::uint64_t> written = 0;
    std::thread thread;
  };
  std::shared_ptr<Copy> running(const std::string& id) const;
  void joinFinished();

  const PickedFiles& picked_;
  store::FolderCheck mayWrite_;
  mutable std::mutex mutex_;
  std::list<std::shared_ptr<Copy>> copies_;
  std::set<std::string, std::less<>> stored_;  // files the copies stored, until discarded
  bool closed_ = false;
};

// Everything the window imports with: the files picked in its dialog, the streamed imports and the copies.
struct Imports {
  explicit Imports(const store::FolderCheck& mayWrite) : pieces(mayWrite), copies(picked, mayWrite) {}
  // The studio is closing: every import stops, and none leaves a temporary file.
  void close() {
    pieces.close();
    copies.close();
  }
  PickedFiles picked;
  RunningImports pieces;
  PathImports copies;
};

// The bridge service "import":
//   op "pick" with {options: {title, filters, multiple}} shows the window's open dialog and answers a
//     list of {token, name, size, type}, one per chosen file (empty when cancelled);
//   op "copy" with {id, token, projectPath, fileName} answers the saved asset once a picked file is
//     copied;
//   op "progress" with {id} answers {written} (null when no copy of that id runs);
//   op "cancel" with {id} stops either kind of import and answers its failure text;
//   op "discard" with {path} removes a file a copy stored (the page refused it) and answers whether it did.
ServiceHandler importService(ShellWindow& window, Imports& imports);

}  // namespace orivex::shell
