#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "store/projects_folder.h"
#include "store/test_support.h"

namespace orivex::store {

namespace fs = std::filesystem;

// The fixture of the Projects folder tests: a Documents folder in a temporary folder.
class ProjectsFolder : public ::testing::Test {
 protected:
  fs::path documents() const { return temp_.path() / "Documents"; }
  fs::path root() const { return documents() / "Orivex Studio" / "Projects"; }

  void setModified(const fs::path& file, std::int64_t seconds) {
    const auto time = std::chrono::sys_seconds(std::chrono::seconds(seconds));
    fs::last_write_time(file, std::chrono::file_clock::from_sys(time));
  }

  testing::TempDir temp_;
};

}  // namespace orivex::store
