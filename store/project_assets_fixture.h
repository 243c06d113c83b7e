#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/project_assets.h"
#include "store/test_support.h"

namespace orivex::store {

namespace fs = std::filesystem;

// The fixture of the asset tests: a project folder "tour" in a temporary folder.
class ProjectAssets : public ::testing::Test {
 protected:
  std::string projectPath() const { return (temp_.path() / "tour" / "project.json").string(); }
  fs::path assets() const { return temp_.path() / "tour" / "assets"; }
  fs::path folder() const { return temp_.path() / "tour"; }
  Result<SavedAsset> save(const std::string& fileName, const std::string& base64) {
    auto saved = saveImportedAsset(ImportedAssetRequest{projectPath(), fileName, base64});
    if (!saved) return saved.error();
    EXPECT_EQ(saved.value().folder, folder());
    return saved.value().record;
  }
  // Reads as a session that has opened this project folder (and no other).
  Result<ProjectAssetContents> read(const std::string& relativePath) {
    return readProjectAsset({projectPath(), relativePath}, [this](const fs::path& asked) { return asked == folder(); });
  }
  std::vector<std::string> assetNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(assets())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  testing::TempDir temp_;
};

}  // namespace orivex::store
