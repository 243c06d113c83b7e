#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/shell/bridge_router.h"
#include "host/shell/expected.h"

// Media files the page streams to the host: a POST of the picked file's bytes to an address of the
// application's own origin, copied into the project's assets/ folder on a worker thread instead of
// crossing the bridge as Base64.
namespace orivex::shell {

// POST orivex://app/host/import?id=<import id>&project=<project file path>&name=<stored name>
inline constexpr std::string_view kImportPath = "/host/import";
// The bridge's caller key travels in this header: only the editor's own main frame holds it.
inline constexpr std::string_view kCallerKeyHeader = "X-Orivex-Key";
// The page hears how far an import has come through this window event: detail {id, written}.
inline constexpr std::string_view kImportProgressEvent = "orivex-import-progress";

struct StreamedImportRequest {
  std::string id;  // the page's name for this import (letters, digits and dashes)
  std::string projectPath;
  std::string fileName;
};

// Whether a request address is meant for the import (then only importRequestOf may answer it).
bool isImportAddress(std::string_view uri);

// Reads an import request; the refusal text when it is not a POST carrying the caller key, or when an
// argument is missing or the id is not a short plain name.
Expected<StreamedImportRequest> importRequestOf(std::string_view method, std::string_view uri,
                                                std::string_view givenKey, std::string_view callerKey);

// The script that tells the page how many bytes of an import are written.
std::string importProgressScript(const std::string& id, std::uint64_t written);

// Imports under way, by id, each with its cancel flag. Safe to use from any thread.
class RunningImports {
 public:
  using CancelFlag = std::shared_ptr<const std::atomic<bool>>;

  // Registers an import; none when one of that id is already running.
  std::optional<CancelFlag> begin(const std::string& id);
  void end(const std::string& id);
  // Asks the import to stop after the piece it is writing; false when none of that id runs.
  bool cancel(const std::string& id);
  // Cancels every import and waits (at most `patience`) until they have ended.
  void cancelAllAndWait(std::chrono::milliseconds patience);

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>, std::less<>> running_;
};

// The bridge service "import": op "cancel" with {id}.
ServiceHandler importService(RunningImports& imports);

// Reports progress at most once per interval, so a fast copy does not flood the page with events.
class ProgressPacer {
 public:
  explicit ProgressPacer(std::chrono::milliseconds interval) : interval_(interval) {}
  // True when a report is due now.
  bool due(std::chrono::steady_clock::time_point now) {
    if (now - last_ < interval_) return false;
    last_ = now;
    return true;
  }

 private:
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace orivex::shell
