#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "host/shell/bridge_router.h"
#include "host/shell/expected.h"
#include "store/project_assets.h"

// Media files the page streams to the host: the picked file's bytes go in pieces, each a POST to an
// address of the application's own origin, and are written into the project's assets/ folder as they
// come, instead of crossing the bridge as one Base64 text.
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

 private:
  struct Import {
    std::mutex mutex;
    std::optional<store::ImportedAssetWriter> writer;
  };
  std::shared_ptr<Import> find(const std::string& id) const;
  void drop(const std::string& id, const std::shared_ptr<Import>& import);

  store::FolderCheck mayWrite_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Import>, std::less<>> running_;
};

// The bridge service "import": op "cancel" with {id}; answers the cancelled import's failure text.
ServiceHandler importService(RunningImports& imports);

}  // namespace orivex::shell
