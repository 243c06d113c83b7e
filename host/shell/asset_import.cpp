/*
 * Brings files into a project by two routes. In the first, the page posts a file in pieces:
 * importPieceOf checks the request and RunningImports::write appends the bytes to a writer kept
 * per import id. In the second, PickedFiles gives the page a token for a file chosen in the
 * dialog, and PathImports copies that file on a thread of its own. importService is the page's
 * entry for picking, copying, progress, cancelling and discarding. Both import classes refuse new
 * work after close().
 */
#include "host/shell/asset_import.h"

#include <algorithm>

#include "core/utf8.h"
#include "host/shell/app_addresses.h"
#include "host/shell/mime_types.h"
#include "host/shell/resource_table.h"
#include "store/file_io.h"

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
    // Pairs without "=" are skipped and the first matching name wins. Names are compared as
    // written; only the value is decoded.
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) return percentDecode(pair.substr(equals + 1));
  }
  return std::nullopt;
}

bool isPlainId(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// Collects the differences over the full length instead of stopping at the first one, so the time
// taken does not show how many leading characters matched. An empty expected key matches nothing,
// not even an empty given one.
bool sameKey(std::string_view given, std::string_view expected) {
  if (expected.empty() || given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return difference == 0;
}

std::optional<std::uint64_t> byteCount(std::string_view text) {
  // Fifteen digits fit easily in 64 bits, so the conversion below cannot overflow or throw.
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
  // Address and key are checked before anything else, so a caller without the key gets the same
  // refusal whatever its method or arguments are.
  if (!isImportAddress(uri) || !sameKey(givenKey, callerKey)) return Refusal::failure(std::string(kRefusedCaller));
  if (method != "POST") return Refusal::failure("An import sends the file's bytes with POST");
  StreamedImportPiece piece;
  std::string offset;
  // These four arguments are required. The offset goes into a local string first because it still
  // has to be parsed as a number.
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
  // Optional: a missing "last", or any value other than "1", means that more pieces follow.
  piece.last = queryValue(uri, "last") == "1";
  return piece;
}

// Returns a shared pointer, so the import stays alive for the caller even if another thread takes
// it out of the map.
std::shared_ptr<RunningImports::Import> RunningImports::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = running_.find(id);
  return it == running_.end() ? nullptr : it->second;
}

void RunningImports::drop(const std::string& id, const std::shared_ptr<Import>& import) {
  std::lock_guard lock(mutex_);
  auto it = running_.find(id);
  // Compares the object as well as the id, because a new import with the same id may have replaced
  // this one; that newer entry must stay.
  if (it != running_.end() && it->second == import) running_.erase(it);
}

// A piece at offset 0 starts an import, and later pieces must find it by id. The writer is opened
// on the first piece, appended to in order and committed on the last one. A failure while opening
// or appending, or a gap, ends the whole import, so the page has to begin again at offset 0.
Result<Json> RunningImports::write(const StreamedImportPiece& piece, std::string_view bytes) {
  std::shared_ptr<Import> import;
  if (piece.offset == 0) {
    import = std::make_shared<Import>();
    std::lock_guard lock(mutex_);
    if (closed_) return cancelled();
    running_[piece.id] = import;  // an unfinished import of this id is dropped with its temporary file
  } else {
    import = find(piece.id);
    if (!import) return cancelled();
  }

  // Taken only after mutex_ has been released. fail() and drop() lock mutex_ while this one is
  // held, so taking this lock under mutex_ would be the opposite order and could deadlock.
  std::lock_guard lock(import->mutex);
  // close() may have run between looking up the import and getting its lock.
  if (import->closed) return cancelled();
  auto fail = [&](CommandError error) -> Result<Json> {
    import->writer.reset();
    drop(piece.id, import);
    return error;
  };
  if (!import->writer) {
    // A later piece without a writer means that the import was cancelled or ended while this piece
    // waited for the lock.
    if (piece.offset != 0) return fail(cancelled());
    Result<store::ImportedAssetWriter> opened = store::ImportedAssetWriter::open(piece.projectPath, piece.fileName, mayWrite_);
    if (!opened) return fail(opened.error());
    import->writer.emplace(std::move(opened).value());
  }
  // Pieces must join exactly: after 1000 bytes the next offset has to be 1000, so a repeated piece
  // at 500 or a skip to 2000 is refused.
  if (piece.offset != import->writer->written()) {
    return fail(CommandError::filesystem("A piece of the imported file went missing"));
  }
  if (Status appended = import->writer->append(bytes); !appended) return fail(appended.error());
  if (!piece.last) return Json{{"written", import->writer->written()}};

  Result<store::InProjectFolder<SavedAsset>> saved = import->writer->commit();
  import->writer.reset();
  // Dropped whether or not the commit worked, so the id is free again and a failed commit cannot
  // be continued.
  drop(piece.id, import);
  if (!saved) return saved.error();
  return saved.value().record.toJson();
}

bool RunningImports::cancel(const std::string& id) {
  std::shared_ptr<Import> import = find(id);
  if (!import) return false;
  // Taken out of the map before waiting for the lock, so later pieces no longer find the import.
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

void RunningImports::close() {
  std::map<std::string, std::shared_ptr<Import>, std::less<>> running;
  {
    std::lock_guard lock(mutex_);
    // Set under the same lock as the swap, so write() cannot add an import after the map has been
    // emptied.
    closed_ = true;
    running.swap(running_);
  }
  // A piece being written finishes first; then its writer goes, and its temporary file with it.
  for (auto& [id, import] : running) {
    std::lock_guard lock(import->mutex);
    import->writer.reset();
    import->closed = true;
  }
}

// Stores the path under a new token and describes the file to the page. The answer holds the token
// and the bare file name but not the path, so the page can only refer to the file through
// pathOf().
Json PickedFiles::remember(const std::filesystem::path& path) {
  std::string token = newCallerKey();
  {
    std::lock_guard lock(mutex_);
    paths_[token] = path;
  }
  // Opened just to learn the size. If that fails the size is given as 0 and the token remains
  // valid.
  Result<store::OpenedFile> opened = store::openRegularFile(path);
  std::string type = mimeTypeForPath(path.filename().string());
  // Cuts off parameters: "text/plain; charset=utf-8" becomes "text/plain".
  type = type.substr(0, type.find(';'));
  if (type == "application/octet-stream") type.clear();  // as a browser names a type it does not know
  return Json{{"token", token},
              {"name", toValidUtf8(path.filename().string())},
              {"size", opened ? opened.value().size : 0},
              {"type", type}};
}

std::optional<std::filesystem::path> PickedFiles::pathOf(std::string_view token) const {
  std::lock_guard lock(mutex_);
  auto it = paths_.find(token);
  if (it == paths_.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<PathImports::Copy> PathImports::running(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (const auto& copy : copies_) {
    // Finished copies stay in the list until they are joined, so they are skipped here and their
    // id can be used again.
    if (copy->id == id && !copy->finished) return copy;
  }
  return nullptr;
}

void PathImports::joinFinished() {
  std::list<std::shared_ptr<Copy>> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = copies_.begin(); it != copies_.end();) {
      // Fetched before the splice, which moves the node into the other list; stepping on from it
      // afterwards would walk the wrong list.
      auto next = std::next(it);
      if ((*it)->finished) finished.splice(finished.end(), copies_, it);
      it = next;
    }
  }
  // Joined without the lock, because a finished copy may still be inside its done callback.
  for (auto& copy : finished) copy->thread.join();
}

// Success means only that the copy has started; the result arrives through done on the copy's
// thread. If an error is returned, done is never called and the caller must report it.
Status PathImports::start(const std::string& id, std::string_view token, std::string projectPath, std::string fileName,
                          Finished done) {
  // Must come before the lock below, since joinFinished() takes the same non-recursive mutex.
  joinFinished();
  std::optional<std::filesystem::path> source = picked_.pathOf(token);
  if (!source) return CommandError::filesystem("Only a file picked in the studio's own dialog can be imported by its path");
  auto copy = std::make_shared<Copy>();
  copy->id = id;
  // Held until the thread has been assigned, so close() and joinFinished() cannot meet a listed
  // copy whose thread is not there yet.
  std::lock_guard lock(mutex_);
  if (closed_) return cancelled();
  for (const auto& other : copies_) {
    if (other->id == id && !other->finished) return CommandError::filesystem("An import of this id is already running");
  }
  copies_.push_back(copy);
  // The thread holds the copy, never this object's members beyond mayWrite_, which close() outlives.
  copy->thread = std::thread([this, copy, source = *source, projectPath = std::move(projectPath),
                              fileName = std::move(fileName), done = std::move(done)] {
    Result<store::InProjectFolder<SavedAsset>> saved =
        store::copyImportedAsset(projectPath, fileName, mayWrite_, source, [&copy](std::uint64_t written) {
          // Each progress report publishes the count for written() and passes back whether to go
          // on, which is where a cancel takes effect.
          copy->written = written;
          return !copy->cancelled;
        });
    if (saved) {
      std::lock_guard lock(mutex_);
      // Recorded before done runs, so that discard() already knows the path when the page receives
      // it.
      stored_.insert(saved.value().record.absolutePath);
    }
    // Set before done, so the id is free and progress has ended by the time the reply is sent.
    copy->finished = true;
    if (saved) {
      done(saved.value().record.toJson());
    } else {
      done(saved.error());
    }
  });
  return Done{};
}

std::optional<std::uint64_t> PathImports::written(const std::string& id) const {
  std::shared_ptr<Copy> copy = running(id);
  if (!copy) return std::nullopt;
  return copy->written.load();
}

bool PathImports::cancel(const std::string& id) {
  std::shared_ptr<Copy> copy = running(id);
  if (!copy) return false;
  // Only raises the flag and does not wait; the outcome is still delivered through done.
  copy->cancelled = true;
  return true;
}

bool PathImports::discard(const std::string& absolutePath) {
  {
    std::lock_guard lock(mutex_);
    // Only paths stored by a copy of this object can be deleted. The entry is erased first, so a
    // second discard of the same path answers false without touching the disk.
    if (stored_.erase(absolutePath) == 0) return false;
  }
  std::error_code error;
  return std::filesystem::remove(absolutePath, error);
}

void PathImports::close() {
  std::list<std::shared_ptr<Copy>> copies;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // All copies are told to stop before the first join, so they wind down together instead of one
    // after another.
    for (auto& copy : copies_) copy->cancelled = true;
    copies.swap(copies_);
  }
  // Joined outside the lock, because a copy that has just succeeded needs mutex_ to record its
  // path and would otherwise never end.
  for (auto& copy : copies) copy->thread.join();
}

namespace {

// Sends the failure reply itself when the argument is missing or not a string, so a caller that
// gets nothing back must return without replying.
std::optional<std::string> stringArgument(const Json& args, const char* name, const ReplyFn& reply) {
  auto value = args.find(name);
  if (value == args.end() || !value->is_string()) {
    reply(BridgeReply::failure(std::string("Missing argument '") + name + "'"));
    return std::nullopt;
  }
  return value->get<std::string>();
}

void pickFiles(ShellWindow& window, PickedFiles& picked, const Json& args, const ReplyFn& reply) {
  FileDialogRequest request;
  const Json options = args.value("options", Json::object());
  if (std::string fault = readDialogOptions(options, request); !fault.empty()) {
    reply(BridgeReply::failure(fault));
    return;
  }
  auto multiple = options.is_object() ? options.find("multiple") : options.end();
  request.multiple = options.is_object() && multiple != options.end() && multiple->is_boolean() && multiple->get<bool>();
  // The callback may outlive this call, so the reply is copied into it; picked is held by
  // reference and must still exist when the dialog closes. An empty list of paths gives an empty
  // array.
  window.openFileDialog(request, [&picked, reply](std::vector<std::string> paths) {
    Json files = Json::array();
    for (const std::string& path : paths) files.push_back(picked.remember(path));
    reply(BridgeReply::success(std::move(files)));
  });
}

}  // namespace

// The handler keeps references to window and imports, so both must outlive it.
ServiceHandler importService(ShellWindow& window, Imports& imports) {
  return [&window, &imports](const std::string& op, const Json& args, ReplyFn reply) {
    PathImports& copies = imports.copies;
    if (op == "pick") {
      pickFiles(window, imports.picked, args, reply);
      return;
    }
    if (op == "discard") {
      std::optional<std::string> path = stringArgument(args, "path", reply);
      if (path) reply(BridgeReply::success(Json(copies.discard(*path))));
      return;
    }
    // Checked before the id is read, so an unknown operation is reported as such and not as a
    // missing argument.
    if (op != "cancel" && op != "copy" && op != "progress") {
      reply(BridgeReply::failure("Unknown operation: import." + toValidUtf8(op)));
      return;
    }
    std::optional<std::string> id = stringArgument(args, "id", reply);
    if (!id) return;
    if (op == "cancel") {
      // The id may belong to either route, so both are asked. Their answers are ignored, and
      // cancelling an id that is not running gets the same reply.
      imports.pieces.cancel(*id);
      copies.cancel(*id);
      reply(BridgeReply::success(Json(cancelled().displayText())));
    } else if (op == "progress") {
      std::optional<std::uint64_t> written = copies.written(*id);
      // Null tells the page that no copy with this id is running, because it has ended or never
      // started.
      reply(BridgeReply::success(written ? Json{{"written", *written}} : Json(nullptr)));
    } else {
      std::optional<std::string> token, projectPath, fileName;
      // Evaluation stops at the first missing argument, so exactly one failure reply is sent.
      if (!(token = stringArgument(args, "token", reply)) || !(projectPath = stringArgument(args, "projectPath", reply)) ||
          !(fileName = stringArgument(args, "fileName", reply))) {
        return;
      }
      Status started = copies.start(*id, *token, std::move(*projectPath), std::move(*fileName), [reply](Result<Json> saved) {
        reply(saved ? BridgeReply::success(std::move(saved).value()) : BridgeReply::failure(saved.error().displayText()));
      });
      // The callback above does not run when the start is refused, so this remains the only reply.
      if (!started) reply(BridgeReply::failure(started.error().displayText()));
    }
  };
}

}  // namespace orivex::shell
