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

// One GET over http or https (also after redirects). The error names the address and curl's reason.
Outcome fetch(const std::string& url, Sink& sink) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return Outcome::failure("The network library could not start");
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return Outcome::failure("The network library could not start");
  std::string userAgent = std::string(identity::kProductName) + "/" + std::string(identity::kVersion);
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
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

std::vector<long> versionParts(std::string_view text, bool& preRelease) {
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  std::size_t suffix = text.find_first_of("-+");
  preRelease = suffix != std::string_view::npos && text[suffix] == '-';
  text = text.substr(0, suffix);
  std::vector<long> parts;
  while (true) {
    std::size_t dot = text.find('.');
    std::string_view part = text.substr(0, dot);
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string_view::npos) return {};
    parts.push_back(std::stol(std::string(part)));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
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
  bool preA = false, preB = false;
  std::vector<long> partsA = versionParts(a, preA), partsB = versionParts(b, preB);
  if (partsA.empty() || partsB.empty()) return std::nullopt;
  std::size_t count = std::max(partsA.size(), partsB.size());
  partsA.resize(count, 0);
  partsB.resize(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (partsA[i] != partsB[i]) return partsA[i] < partsB[i] ? -1 : 1;
  }
  if (preA != preB) return preA ? -1 : 1;
  return 0;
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
  return parseFeed(settings, text);
}

Outcome installUpdate(const UpdateSettings& settings, const AvailableUpdate& update) {
  Expected<MinisignPublicKey> key = parsePublicKey(settings.publicKey);
  if (!key) return Outcome::failure(key.error());
  Expected<MinisignSignature> signature = parseSignature(update.signature);
  if (!signature) return Outcome::failure(signature.error());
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
