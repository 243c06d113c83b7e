#pragma once

#include <filesystem>

namespace orivex::store {

// What a store command answers, with the project folder it loaded from, saved
// to or created. The store changes no process-wide state: the command layer
// lets the web view read that folder once the command has succeeded.
template <typename Record>
struct InProjectFolder {
  Record record;
  // Empty when the project path names no folder (a bare file name).
  std::filesystem::path folder;
};

}  // namespace orivex::store
