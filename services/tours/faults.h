#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/json.h"

// Test-only failure injection and request log, reachable only when the service was started with
// `--test-faults`: end-to-end tests make the service answer 503 or drop connections for a while and
// read which requests arrived.
namespace orivex::tours {

class FaultSwitch {
 public:
  enum class Action { None, Unavailable, Drop };

  // Sets how many of the next API requests fail, and how.
  void arm(int unavailable, int drop);
  // The fault for the API request now arriving (each takes one from its counter; drops go first).
  Action next();

  void log(const std::string& method, const std::string& path);
  // The requests seen since the last call, oldest first, as a JSON list of {method, path}.
  Json takeLog();

 private:
  std::atomic<int> unavailable_{0};
  std::atomic<int> drop_{0};
  std::mutex logLock_;
  std::vector<std::pair<std::string, std::string>> log_;
};

}  // namespace orivex::tours
