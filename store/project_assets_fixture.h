#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "store/base64.h"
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
  // Streams the bytes in pieces of at most `piece` bytes, as a session that has opened this project
  // folder; `written` collects every progress report.
  Result<SavedAsset> stream(const std::string& fileName, const std::string& bytes, std::size_t piece = 1 << 16,
                            std::vector<std::uint64_t>* written = nullptr) {
    std::size_t offset = 0;
    const ChunkReader read = [&](std::span<char> buffer) -> Result<std::size_t> {
      const std::size_t count = std::min({piece, buffer.size(), bytes.size() - offset});
      std::memcpy(buffer.data(), bytes.data() + offset, count);
      offset += count;
      return count;
    };
    const WriteProgress progress = [written](std::uint64_t total) {
      if (written != nullptr) written->push_back(total);
      return true;
    };
    auto saved = streamImportedAsset(projectPath(), fileName, opened(), read, progress);
    if (!saved) return saved.error();
    EXPECT_EQ(saved.value().folder, folder());
    return saved.value().record;
  }
  // Copies a picked file holding the bytes (outside the project folder) by its path.
  Result<SavedAsset> copy(const std::string& fileName, const std::string& bytes) {
    const fs::path source = temp_.path() / "picked" / "source.bin";
    testing::writeFile(source, bytes);
    auto saved = copyImportedAsset(projectPath(), fileName, opened(), source, [](std::uint64_t) { return true; });
    if (!saved) return saved.error();
    EXPECT_EQ(saved.value().folder, folder());
    return saved.value().record;
  }
  // Every way of storing a picked file, for the rules they share.
  using Store = std::function<Result<SavedAsset>(const std::string& fileName, const std::string& bytes)>;
  std::vector<std::pair<std::string, Store>> everyWay() {
    return {{"Base64", [this](const std::string& name, const std::string& bytes) { return save(name, encodeBase64(bytes)); }},
            {"streamed", [this](const std::string& name, const std::string& bytes) { return stream(name, bytes); }},
            {"copied", [this](const std::string& name, const std::string& bytes) { return copy(name, bytes); }}};
  }
  // A session that has opened this project folder (and no other).
  FolderCheck opened() const {
    return [this](const fs::path& asked) { return asked == folder(); };
  }
  // Reads as a session that has opened this project folder (and no other).
  Result<ProjectAssetContents> read(const std::string& relativePath) {
    return readProjectAsset({projectPath(), relativePath}, opened());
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
