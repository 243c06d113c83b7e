#include "host/shell/asset_import.h"

#include <algorithm>

#include "host/shell/app_addresses.h"
#include "core/utf8.h"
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

}  // namespace

bool isImportAddress(std::string_view uri) {
  return isAppPage(uri) && uri.substr(0, kAppOrigin.size()) == kAppOrigin && requestPathOf(uri) == kImportPath;
}

Expected<StreamedImportRequest> importRequestOf(std::string_view method, std::string_view uri,
                                                std::string_view givenKey, std::string_view callerKey) {
  using Refusal = Expected<StreamedImportRequest>;
  if (!isImportAddress(uri) || !sameKey(givenKey, callerKey)) return Refusal::failure(std::string(kRefusedCaller));
  if (method != "POST") return Refusal::failure("An import sends the file's bytes with POST");
  StreamedImportRequest request;
  for (auto [name, field] : {std::pair{"id", &request.id}, std::pair{"project", &request.projectPath},
                             std::pair{"name", &request.fileName}}) {
    std::optional<std::string> value = queryValue(uri, name);
    if (!value) return Refusal::failure(std::string("Missing argument '") + name + "'");
    *field = std::move(*value);
  }
  if (!isPlainId(request.id)) return Refusal::failure("The import id must be letters, digits and dashes");
  return request;
}

std::string importProgressScript(const std::string& id, std::uint64_t written) {
  // The id is letters, digits and dashes (importRequestOf): it needs no quoting.
  return "window.dispatchEvent(new CustomEvent('" + std::string(kImportProgressEvent) + "', { detail: { id: '" + id +
         "', written: " + std::to_string(written) + " } }));";
}

std::optional<RunningImports::CancelFlag> RunningImports::begin(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto flag = std::make_shared<std::atomic<bool>>(false);
  if (!running_.emplace(id, flag).second) return std::nullopt;
  return flag;
}

void RunningImports::end(const std::string& id) {
  {
    std::lock_guard lock(mutex_);
    running_.erase(id);
  }
  ended_.notify_all();
}

bool RunningImports::cancel(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = running_.find(id);
  if (it == running_.end()) return false;
  it->second->store(true);
  return true;
}

void RunningImports::cancelAllAndWait(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  for (auto& [id, flag] : running_) flag->store(true);
  ended_.wait_for(lock, patience, [this] { return running_.empty(); });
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
    reply(BridgeReply::success(Json(imports.cancel(id->get<std::string>()))));
  };
}

}  // namespace orivex::shell
