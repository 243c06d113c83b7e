#include "host/update/update_installer.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "core/app_identity.h"
#include "host/update/minisign.h"

namespace orivex::update {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxFeedBytes = 1 << 20;
constexpr curl_off_t kMaxDownloadBytes = curl_off_t(1) << 30;

struct Sink {
  std::string* text = nullptr;   // feed: kept in memory
  std::FILE* file = nullptr;     // download: written to disk
  std::size_t written = 0;
  std::size_t limit = 0;
};

std::size_t writeChunk(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  std::size_t bytes = size * count;
  if (sink->written + bytes > sink->limit) return 0;  // aborts the transfer
  sink->written += bytes;
  if (sink->text != nullptr) {
    sink->text->append(data, bytes);
    return bytes;
  }
  return std::fwrite(data, 1, bytes, sink->file);
}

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

// One GET over https (also after redirects). The error names the address and curl's reason.
Outcome fetch(const std::string& url, Sink& sink) {
  const char* protocol = allowedProtocol(url);
  if (protocol == nullptr) return Outcome::failure("Updates are fetched over https only, not from " + url);
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return Outcome::failure("The network library could not start");
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return Outcome::failure("The network library could not start");
  std::string userAgent = std::string(identity::kProductName) + "/" + std::string(identity::kVersion);
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocol);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeChunk);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (code == CURLE_OK) return success();
  if (code == CURLE_WRITE_ERROR && sink.written >= sink.limit) {
    return Outcome::failure("The download from " + url + " is larger than allowed");
  }
  std::string reason = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
  return Outcome::failure("Could not download " + url + ": " + reason);
}

std::string stringField(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool isNumber(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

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

struct Version {
  std::vector<long> release;              // the dotted numbers
  std::vector<std::string_view> preRelease;  // the dot-separated identifiers after "-"
};

std::optional<Version> parseVersion(std::string_view text) {
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  text = text.substr(0, text.find('+'));  // build metadata does not order versions
  std::size_t dash = text.find('-');
  Version version;
  for (std::string_view part : split(text.substr(0, dash), '.')) {
    if (!isNumber(part) || part.size() > 9) return std::nullopt;
    version.release.push_back(numberOf(part));
  }
  if (dash != std::string_view::npos) {
    for (std::string_view identifier : split(text.substr(dash + 1), '.')) {
      if (identifier.empty() || (isNumber(identifier) && identifier.size() > 9)) return std::nullopt;
      version.preRelease.push_back(identifier);
    }
  }
  return version;
}

// Pre-release identifiers: numbers by value and before words; words in ASCII order.
int compareIdentifiers(std::string_view a, std::string_view b) {
  bool numberA = isNumber(a), numberB = isNumber(b);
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
  if (preA.size() != preB.size()) return preA.size() < preB.size() ? -1 : 1;
  return 0;
}

std::string signedCommentFor(std::string_view version, std::string_view platformKey) {
  return std::string(identity::kExecutableName) + " " + std::string(version) + " " + std::string(platformKey);
}

Outcome checkSignedRelease(const UpdateSettings& settings, const AvailableUpdate& update) {
  Expected<MinisignPublicKey> key = parsePublicKey(settings.publicKey);
  if (!key) return Outcome::failure(key.error());
  Expected<MinisignSignature> signature = parseSignature(update.signature);
  if (!signature) return Outcome::failure(signature.error());
  if (Outcome signedByKey = verifyTrustedComment(key.value(), signature.value()); !signedByKey) return signedByKey;

  const std::vector<std::string_view> words = split(signature.value().trustedComment, ' ');
  if (words.size() != 3 || words[0] != identity::kExecutableName || words[1].empty() || words[2].empty()) {
    return Outcome::failure("The update's signature does not name its version and platform");
  }
  const std::string_view version = words[1], platform = words[2];
  if (platform != settings.platformKey) {
    return Outcome::failure("The update is signed for " + std::string(platform) + ", not for " + settings.platformKey);
  }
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

Expected<std::optional<AvailableUpdate>> parseFeed(const UpdateSettings& settings, std::string_view feedText) {
  using Failure = Expected<std::optional<AvailableUpdate>>;
  Json feed = Json::parse(feedText, nullptr, false);
  if (feed.is_discarded() || !feed.is_object()) return Failure::failure("The update feed is not valid JSON");
  AvailableUpdate update;
  update.version = stringField(feed, "version");
  update.notes = stringField(feed, "notes");
  update.pubDate = stringField(feed, "pub_date");
  if (update.pubDate.empty()) update.pubDate = stringField(feed, "pubDate");
  std::optional<int> order = compareVersions(update.version, settings.currentVersion);
  if (!order) return Failure::failure("The update feed names no valid version");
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
  Sink sink{&text, nullptr, 0, kMaxFeedBytes};
  if (Outcome fetched = fetch(settings.feedUrl, sink); !fetched) return Failure::failure(fetched.error());
  Expected<std::optional<AvailableUpdate>> offered = parseFeed(settings, text);
  if (offered && offered.value()) {
    if (Outcome release = checkSignedRelease(settings, *offered.value()); !release) return Failure::failure(release.error());
  }
  return offered;
}

Outcome installUpdate(const UpdateSettings& settings, const AvailableUpdate& update) {
  if (Outcome release = checkSignedRelease(settings, update); !release) return release;
  Expected<MinisignPublicKey> key = parsePublicKey(settings.publicKey);
  Expected<MinisignSignature> signature = parseSignature(update.signature);
  if (!key || !signature) return Outcome::failure("The update's signature cannot be read");
  if (settings.executable.empty()) return Outcome::failure("The program's own file could not be found");

  // Download beside the executable so the final rename stays on one file system (and is atomic).
  std::array<unsigned char, 8> random{};
  randombytes_buf(random.data(), random.size());
  std::string suffix;
  for (unsigned char byte : random) suffix += "0123456789abcdef"[byte & 15];
  fs::path partial = settings.executable.parent_path() /
                     ("." + settings.executable.filename().string() + ".update-" + suffix);
  std::FILE* file = std::fopen(partial.c_str(), "wbx");
  if (file == nullptr) return Outcome::failure("Cannot write the update next to " + settings.executable.string());
  Sink sink{nullptr, file, 0, static_cast<std::size_t>(kMaxDownloadBytes)};
  Outcome fetched = fetch(update.url, sink);
  bool flushed = std::fflush(file) == 0;
  std::fclose(file);
  std::error_code ignored;
  if (!fetched || !flushed) {
    fs::remove(partial, ignored);
    return fetched ? Outcome::failure("Cannot write the update next to " + settings.executable.string()) : fetched;
  }
  if (sink.written == 0) {
    fs::remove(partial, ignored);
    return Outcome::failure("The downloaded update is empty");
  }
  if (Outcome verified = verifyFile(key.value(), signature.value(), partial); !verified) {
    fs::remove(partial, ignored);
    return verified;
  }

  std::error_code error;
  fs::perms mode = fs::status(settings.executable, error).permissions();
  if (error) mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                    fs::perms::others_exec;
  fs::permissions(partial, mode, error);
  if (!error) fs::rename(partial, settings.executable, error);
  if (error) {
    fs::remove(partial, ignored);
    return Outcome::failure("Cannot replace " + settings.executable.string() + ": " + error.message());
  }
  return success();
}

}  // namespace orivex::update
