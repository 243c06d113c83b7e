/*
 * Decides whether a feed's release may be offered, then downloads and installs it. checkForUpdate
 * collects the feed text in memory, parseFeed picks out this platform's entry, and
 * checkSignedRelease holds the signed trusted comment against the feed's version, the platform key
 * and the running version. installUpdate repeats that check, downloads to a temporary file,
 * verifies the file itself and then replaces the executable. Nothing is remembered between calls:
 * the settings and the update passed in carry all the state.
 */
#include "host/update/update_installer.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "core/app_identity.h"
#include "core/command_records.h"
#include "host/update/http_get.h"
#include "host/update/minisign.h"
#include "host/update/update_files.h"

namespace orivex::update {

namespace fs = std::filesystem;

namespace {

// Limits handed to the sinks: 1 MiB for the feed, which is held in memory, and 1 GiB for the
// executable, which is written to disk as it arrives.
constexpr std::size_t kMaxFeedBytes = 1 << 20;
constexpr std::size_t kMaxDownloadBytes = std::size_t(1) << 30;

// substr stops at the end of a short text, so a text shorter than the prefix compares unequal
// instead of throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The protocol an address may be fetched with: https, or (in the installer's test builds only) plain
// http from the loopback address. None for anything else.
const char* allowedProtocol(std::string_view url) {
  if (startsWith(url, "https://")) return "https";
#ifdef ORIVEX_UPDATE_LOOPBACK_HTTP
  if (startsWith(url, "http://127.0.0.1:")) return "http";
#endif
  return nullptr;
}

Outcome fetch(const std::string& url, DownloadSink& sink) {
  const char* protocol = allowedProtocol(url);
  if (protocol == nullptr) return Outcome::failure("Updates are fetched over https only, not from " + url);
  return httpGet(url, protocol, sink);
}

// A missing key and a value of another type both give "", so callers need to test for emptiness
// alone.
std::string stringField(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Empty text is not a number; this is what makes parseVersion refuse "1..2".
bool isNumber(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Keeps empty pieces: "1..2" gives "1", "" and "2", and empty text gives one empty piece. The
// pieces point into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

// Numbers of at most 9 digits compare by value; longer ones are refused.
long numberOf(std::string_view digits) { return std::stol(std::string(digits)); }

// The identifiers are views into the text given to parseVersion, so a Version must not outlive
// that text.
struct Version {
  std::vector<long> release;              // the dotted numbers
  std::vector<std::string_view> preRelease;  // the dot-separated identifiers after "-"
};

// "v1.4.0-beta.2+build.7" becomes release {1, 4, 0} and preRelease {"beta", "2"}.
std::optional<Version> parseVersion(std::string_view text) {
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  // Cut before the dash is looked for, so a dash inside the metadata, as in "1.4.0+a-b", does not
  // start a pre-release.
  text = text.substr(0, text.find('+'));  // build metadata does not order versions
  std::size_t dash = text.find('-');
  Version version;
  for (std::string_view part : split(text.substr(0, dash), '.')) {
    // Nine digits reach at most 999999999, which fits even a 32-bit long, so std::stol in numberOf
    // cannot throw.
    if (!isNumber(part) || part.size() > 9) return std::nullopt;
    version.release.push_back(numberOf(part));
  }
  if (dash != std::string_view::npos) {
    for (std::string_view identifier : split(text.substr(dash + 1), '.')) {
      // Words may have any length, since they are not converted. "1.4.0-" yields one empty
      // identifier and is refused here.
      if (identifier.empty() || (isNumber(identifier) && identifier.size() > 9)) return std::nullopt;
      version.preRelease.push_back(identifier);
    }
  }
  return version;
}

// Pre-release identifiers: numbers by value and before words; words in ASCII order.
int compareIdentifiers(std::string_view a, std::string_view b) {
  bool numberA = isNumber(a), numberB = isNumber(b);
  // By value "10" comes after "9"; as text it would come before it.
  if (numberA && numberB) return numberOf(a) == numberOf(b) ? 0 : (numberOf(a) < numberOf(b) ? -1 : 1);
  if (numberA != numberB) return numberA ? -1 : 1;
  return a == b ? 0 : (a < b ? -1 : 1);
}

}  // namespace

Json AvailableUpdate::toJson() const {
  Json out = Json::object();
  out["version"] = version;
  out["notes"] = notes;
  if (!pubDate.empty()) out["pubDate"] = pubDate;
  return out;
}

// The result has to equal both a key under the feed's "platforms" and the third word of the signed
// comment.
std::string defaultPlatformKey() {
#if defined(_WIN32)
  std::string os = "windows";
#elif defined(__APPLE__)
  std::string os = "darwin";
#else
  std::string os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  return os + "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return os + "-aarch64";
#else
  return os + "-unknown";
#endif
}

std::optional<int> compareVersions(std::string_view a, std::string_view b) {
  std::optional<Version> versionA = parseVersion(a), versionB = parseVersion(b);
  if (!versionA || !versionB) return std::nullopt;
  std::vector<long> releaseA = versionA->release, releaseB = versionB->release;
  std::size_t count = std::max(releaseA.size(), releaseB.size());
  // Padding with zeros makes "1.3" equal to "1.3.0" and lets the loop index both lists up to the
  // same count.
  releaseA.resize(count, 0);
  releaseB.resize(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (releaseA[i] != releaseB[i]) return releaseA[i] < releaseB[i] ? -1 : 1;
  }
  const std::vector<std::string_view>& preA = versionA->preRelease;
  const std::vector<std::string_view>& preB = versionB->preRelease;
  if (preA.empty() != preB.empty()) return preA.empty() ? 1 : -1;  // a pre-release comes before its release
  for (std::size_t i = 0; i < std::min(preA.size(), preB.size()); ++i) {
    if (int order = compareIdentifiers(preA[i], preB[i]); order != 0) return order;
  }
  // All shared identifiers are equal here, so the shorter list comes first: "1.4.0-beta" before
  // "1.4.0-beta.1".
  if (preA.size() != preB.size()) return preA.size() < preB.size() ? -1 : 1;
  return 0;
}

// Writes the three words that checkSignedRelease splits apart again, so neither argument may
// contain a space.
std::string signedCommentFor(std::string_view version, std::string_view platformKey) {
  return std::string(identity::kExecutableName) + " " + std::string(version) + " " + std::string(platformKey);
}

Outcome checkSignedRelease(const UpdateSettings& settings, const AvailableUpdate& update) {
  Expected<MinisignPublicKey> key = parsePublicKey(settings.publicKey);
  if (!key) return Outcome::failure(key.error());
  Expected<MinisignSignature> signature = parseSignature(update.signature);
  if (!signature) return Outcome::failure(signature.error());
  // The comment's words are evidence only once the signature over them holds, so this comes before
  // they are read.
  if (Outcome signedByKey = verifyTrustedComment(key.value(), signature.value()); !signedByKey) return signedByKey;

  const std::vector<std::string_view> words = split(signature.value().trustedComment, ' ');
  // split cuts at each single space, so a doubled space adds an empty word and fails the count of
  // three.
  if (words.size() != 3 || words[0] != identity::kExecutableName || words[1].empty() || words[2].empty()) {
    return Outcome::failure("The update's signature does not name its version and platform");
  }
  const std::string_view version = words[1], platform = words[2];
  if (platform != settings.platformKey) {
    return Outcome::failure("The update is signed for " + std::string(platform) + ", not for " + settings.platformKey);
  }
  // Compared as text, more strictly than compareVersions: "v1.4.0" signed for a feed offering
  // "1.4.0" is refused.
  if (version != update.version) {
    return Outcome::failure("The update is signed as version " + std::string(version) + ", but the feed offers " +
                            update.version);
  }
  std::optional<int> order = compareVersions(version, settings.currentVersion);
  if (!order || *order <= 0) {
    return Outcome::failure("The signed version " + std::string(version) + " is not newer than the running version " +
                            settings.currentVersion);
  }
  return success();
}

// Has three outcomes: a failure, success with an empty optional (nothing newer), and success with
// an update. The signature is merely copied here; checkForUpdate has it checked.
Expected<std::optional<AvailableUpdate>> parseFeed(const UpdateSettings& settings, std::string_view feedText) {
  using Failure = Expected<std::optional<AvailableUpdate>>;
  // The false turns parse exceptions off; bad text comes back as a discarded value, tested next.
  Json feed = Json::parse(feedText, nullptr, false);
  if (feed.is_discarded() || !feed.is_object()) return Failure::failure("The update feed is not valid JSON");
  AvailableUpdate update;
  update.version = stringField(feed, "version");
  update.notes = stringField(feed, "notes");
  update.pubDate = stringField(feed, "pub_date");
  if (update.pubDate.empty()) update.pubDate = stringField(feed, "pubDate");
  std::optional<int> order = compareVersions(update.version, settings.currentVersion);
  if (!order) return Failure::failure("The update feed names no valid version");
  // Returns before the platforms are examined, so a feed that is not newer is no failure even if
  // it lacks this platform.
  if (*order <= 0) return std::optional<AvailableUpdate>();
  auto platforms = feed.find("platforms");
  if (platforms == feed.end() || !platforms->is_object() || !platforms->contains(settings.platformKey) ||
      !(*platforms)[settings.platformKey].is_object()) {
    return Failure::failure("The update feed offers no download for " + settings.platformKey);
  }
  const Json& entry = (*platforms)[settings.platformKey];
  update.url = stringField(entry, "url");
  update.signature = stringField(entry, "signature");
  if (update.url.empty() || update.signature.empty()) {
    return Failure::failure("The update feed's entry for " + settings.platformKey + " lacks its address or signature");
  }
  return std::optional<AvailableUpdate>(std::move(update));
}

Expected<std::optional<AvailableUpdate>> checkForUpdate(const UpdateSettings& settings) {
  using Failure = Expected<std::optional<AvailableUpdate>>;
  // Without a key no update could ever be accepted: do not even ask.
  if (Expected<MinisignPublicKey> key = parsePublicKey(settings.publicKey); !key) return Failure::failure(key.error());
  std::string text;
  DownloadSink sink{[&text](const char* data, std::size_t size) {
                      text.append(data, size);
                      return true;
                    },
                    kMaxFeedBytes};
  if (Outcome fetched = fetch(settings.feedUrl, sink); !fetched) return Failure::failure(fetched.error());
  Expected<std::optional<AvailableUpdate>> offered = parseFeed(settings, text);
  // Two tests: the feed was read, and it holds an offer. An empty offer has no signature to check.
  if (offered && offered.value()) {
    if (Outcome release = checkSignedRelease(settings, *offered.value()); !release) return Failure::failure(release.error());
  }
  return offered;
}

Outcome installUpdate(const UpdateSettings& settings, const AvailableUpdate& update) {
  // Repeated because the update may have been offered earlier or built by the caller; it runs
  // before any file is created.
  if (Outcome release = checkSignedRelease(settings, update); !release) return release;
  Expected<MinisignPublicKey> key = parsePublicKey(settings.publicKey);
  Expected<MinisignSignature> signature = parseSignature(update.signature);
  if (!key || !signature) return Outcome::failure("The update's signature cannot be read");
  if (settings.executable.empty()) return Outcome::failure("The program's own file could not be found");

  // Download beside the executable so the final rename stays on one file system (and is atomic).
  std::array<unsigned char, 8> random{};
  randombytes_buf(random.data(), random.size());
  std::string suffix;
  // Each byte gives one hex digit from its low four bits (0x3a gives "a"), so the suffix has 8
  // digits and 32 random bits.
  for (unsigned char byte : random) suffix += "0123456789abcdef"[byte & 15];
  fs::path partial = settings.executable.parent_path() /
                     ("." + settings.executable.filename().string() + ".update-" + suffix);
  // Creation fails if the name already exists, so a clash of suffixes ends the install instead of
  // overwriting a file.
  std::FILE* file = createDownloadFile(partial);
  if (file == nullptr) return Outcome::failure("Cannot write the update next to " + pathText(settings.executable));
  // A short write, such as on a full disk, returns false to the sink.
  DownloadSink sink{[file](const char* data, std::size_t size) { return std::fwrite(data, 1, size, file) == size; },
                    kMaxDownloadBytes};
  Outcome fetched = fetch(update.url, sink);
  // fwrite may leave data in the buffer, so a write error can first show here. The file is then
  // closed before it is verified and renamed; on Windows it was opened without sharing.
  bool flushed = std::fflush(file) == 0;
  std::fclose(file);
  // Clean-up errors go here and are dropped, so the caller sees the failure that led to the
  // clean-up.
  std::error_code ignored;
  if (!fetched || !flushed) {
    fs::remove(partial, ignored);
    return fetched ? Outcome::failure("Cannot write the update next to " + pathText(settings.executable)) : fetched;
  }
  if (sink.written == 0) {
    fs::remove(partial, ignored);
    return Outcome::failure("The downloaded update is empty");
  }
  // Reads the finished file back from disk, so what is verified is the very file that gets
  // renamed.
  if (Outcome verified = verifyFile(key.value(), signature.value(), partial); !verified) {
    fs::remove(partial, ignored);
    return verified;
  }

  std::error_code error = replaceExecutable(partial, settings.executable);
  if (error) {
    fs::remove(partial, ignored);
    return Outcome::failure("Cannot replace " + pathText(settings.executable) + ": " + error.message());
  }
  return success();
}

}  // namespace orivex::update
