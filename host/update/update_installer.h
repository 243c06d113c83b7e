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
// The signature is the text of the file's .minisig, or that text in Base64. Its trusted comment names what
// was signed, "orivex-studio <version> <platform>" (e.g. "orivex-studio 1.4.0 linux-x86_64", made with
// `minisign -S -t "orivex-studio 1.4.0 linux-x86_64" -m orivex-studio`): an update is offered and installed
// only when that version is the feed's version, is newer than the running one, and the platform is this
// build's — so an older signed file cannot be replayed and one platform's file cannot reach another.
//
// The feed and the download are fetched over https only. Builds of the installer's own tests (compile
// definition ORIVEX_UPDATE_LOOPBACK_HTTP) also take plain http from http://127.0.0.1:<port>/.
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

// Compares versions as semantic versions: dotted numbers ("1.10.0" > "1.9.2"; a leading "v" is ignored;
// missing parts count as 0), then pre-release ("1.4.0-beta.2" > "1.4.0-beta.1", and both sort before
// "1.4.0"); build metadata after "+" is ignored. None when either is not a version.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

// The trusted comment a release's signature carries.
std::string signedCommentFor(std::string_view version, std::string_view platformKey);

// Checks that the update's signature is the build key's and that its trusted comment names the feed's
// version, this build's platform and a version newer than the running one.
Outcome checkSignedRelease(const UpdateSettings& settings, const AvailableUpdate& update);

// Reads the feed. None when it offers nothing newer than the running version; a failure when the offered
// release's signature does not pass checkSignedRelease.
Expected<std::optional<AvailableUpdate>> checkForUpdate(const UpdateSettings& settings);

// Reads the feed text already fetched (the part of checkForUpdate after the download).
Expected<std::optional<AvailableUpdate>> parseFeed(const UpdateSettings& settings, std::string_view feedText);

// Downloads the update beside the executable, verifies its signature and atomically replaces the
// executable. On any failure nothing is replaced and the partial download is removed.
Outcome installUpdate(const UpdateSettings& settings, const AvailableUpdate& update);

}  // namespace orivex::update
