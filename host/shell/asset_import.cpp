#include "host/shell/asset_import.h"

#include <algorithm>

#include "core/utf8.h"
#include "host/shell/app_addresses.h"
#include "host/shell/resource_table.h"

namespace orivex::shell {

namespace {

// The value of one query parameter, percent-decoded ("+" is not a space here: the page encodes with
// encodeURIComponent).
std::optional<std::string> queryValue(std::string_view uri, std::string_view name) {
  std::size_t query = uri.find('?');
  if (query == std::string_view::npos) return std::nullopt;
  std::string_view rest = uri.substr(query + 1);
  rest = rest.substr(0, rest.find('#'));
  while (!rest.empty()) {
    std::size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) return percentDecode(pair.substr(equals + 1));
  }
  return std::nullopt;
}

bool isPlainId(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

bool sameKey(std::string_view given, std::string_view expected) {
  if (expected.empty() || given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return difference == 0;
}

std::optional<std::uint64_t> byteCount(std::string_view text) {
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoull(std::string(text));
}

CommandError cancelled() { return CommandError::filesystem(std::string(store::kImportCancelled)); }

}  // namespace

bool isImportAddress(std::string_view uri) {
  return uri.substr(0, kAppOrigin.size()) == kAppOrigin && isAppPage(uri) && requestPathOf(uri) == kImportPath;
}

Expected<StreamedImportPiece> importPieceOf(std::string_view method, std::string_view uri, std::string_view givenKey,
                                            std::string_view callerKey) {
  using Refusal = Expected<StreamedImportPiece>;
  if (!isImportAddress(uri) || !sameKey(givenKey, callerKey)) return Refusal::failure(std::string(kRefusedCaller));
  if (method != "POST") return Refusal::failure("An import sends the file's bytes with POST");
  StreamedImportPiece piece;
  std::string offset;
  for (auto [name, field] : {std::pair{"id", &piece.id}, std::pair{"project", &piece.projectPath},
                             std::pair{"name", &piece.fileName}, std::pair{"offset", &offset}}) {
    std::optional<std::string> value = queryValue(uri, name);
    if (!value) return Refusal::failure(std::string("Missing argument '") + name + "'");
    *field = std::move(*value);
  }
  if (!isPlainId(piece.id)) return Refusal::failure("The import id must be letters, digits and dashes");
  std::optional<std::uint64_t> bytes = byteCount(offset);
  if (!bytes) return Refusal::failure("The import offset must be a count of bytes");
  piece.offset = *bytes;
  piece.last = queryValue(uri, "last") == "1";
  return piece;
}

std::shared_ptr<RunningImports::Import> RunningImports::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = running_.find(id);
  return it == running_.end() ? nullptr : it->second;
}

void RunningImports::drop(const std::string& id, const std::shared_ptr<Import>& import) {
  std::lock_guard lock(mutex_);
  auto it = running_.find(id);
  if (it != running_.end() && it->second == import) running_.erase(it);
}

Result<Json> RunningImports::write(const StreamedImportPiece& piece, std::string_view bytes) {
  std::shared_ptr<Import> import;
  if (piece.offset == 0) {
    import = std::make_shared<Import>();
    std::lock_guard lock(mutex_);
    running_[piece.id] = import;  // an unfinished import of this id is dropped with its temporary file
  } else {
    import = find(piece.id);
    if (!import) return cancelled();
  }

  std::lock_guard lock(import->mutex);
  auto fail = [&](CommandError error) -> Result<Json> {
    import->writer.reset();
    drop(piece.id, import);
    return error;
  };
  if (!import->writer) {
    if (piece.offset != 0) return fail(cancelled());
    Result<store::ImportedAssetWriter> opened = store::ImportedAssetWriter::open(piece.projectPath, piece.fileName, mayWrite_);
    if (!opened) return fail(opened.error());
    import->writer.emplace(std::move(opened).value());
  }
  if (piece.offset != import->writer->written()) {
    return fail(CommandError::filesystem("A piece of the imported file went missing"));
  }
  if (Status appended = import->writer->append(bytes); !appended) return fail(appended.error());
  if (!piece.last) return Json{{"written", import->writer->written()}};

  Result<store::InProjectFolder<SavedAsset>> saved = import->writer->commit();
  import->writer.reset();
  drop(piece.id, import);
  if (!saved) return saved.error();
  return saved.value().record.toJson();
}

bool RunningImports::cancel(const std::string& id) {
  std::shared_ptr<Import> import = find(id);
  if (!import) return false;
  drop(id, import);
  // A piece being written finishes first; then the writer goes, and its temporary file with it.
  std::lock_guard lock(import->mutex);
  import->writer.reset();
  return true;
}

std::size_t RunningImports::size() const {
  std::lock_guard lock(mutex_);
  return running_.size();
}

ServiceHandler importService(RunningImports& imports) {
  return [&imports](const std::string& op, const Json& args, ReplyFn reply) {
    if (op != "cancel") {
      reply(BridgeReply::failure("Unknown operation: import." + toValidUtf8(op)));
      return;
    }
    auto id = args.find("id");
    if (id == args.end() || !id->is_string()) {
      reply(BridgeReply::failure("Missing argument 'id'"));
      return;
    }
    imports.cancel(id->get<std::string>());
    reply(BridgeReply::success(Json(cancelled().displayText())));
  };
}

}  // namespace orivex::shell
