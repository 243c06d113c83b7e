#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/json.h"
#include "host/shell/expected.h"

// The update installer: reads the signed update feed, downloads a newer executable, checks its minisign
// signature with the build's public key and replaces the running executable's file atomically.
//
// Feed (JSON at <feed base>/updates/latest.json):
//   {"version": "1.4.0", "notes": "…", "pub_date": "2026-01-31T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…/orivex-studio", "signature": "<minisign signature>"}}}
// The signature is the text of the file's .minisig, or that text in Base64.
namespace orivex::update {

struct UpdateSettings {
  std::string feedUrl;
  std::string publicKey;       // minisign public key (see parsePublicKey)
  std::string currentVersion;  // the running version; only newer versions are offered
  std::string platformKey;     // entry of the feed's "platforms" for this build
  std::filesystem::path executable;  // the file an update replaces
};

struct AvailableUpdate {
  std::string version;
  std::string notes;
  std::string pubDate;
  std::string url;
  std::string signature;

  // What the page sees: {version, notes, pubDate}.
  Json toJson() const;
};

// The feed entry name for this build ("linux-x86_64", "windows-x86_64", …).
std::string defaultPlatformKey();

// Compares dotted version numbers ("1.10.0" > "1.9.2"; a leading "v" is ignored; a pre-release
// suffix such as "-beta.1" sorts before its release). None when either is not a version.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

// Reads the feed. None when it offers nothing newer than the running version.
Expected<std::optional<AvailableUpdate>> checkForUpdate(const UpdateSettings& settings);

// Reads the feed text already fetched (the part of checkForUpdate after the download).
Expected<std::optional<AvailableUpdate>> parseFeed(const UpdateSettings& settings, std::string_view feedText);

// Downloads the update beside the executable, verifies its signature and atomically replaces the
// executable. On any failure nothing is replaced and the partial download is removed.
Outcome installUpdate(const UpdateSettings& settings, const AvailableUpdate& update);

}  // namespace orivex::update
