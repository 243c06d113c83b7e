#include "services/tours/tours_service.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <thread>
#include <charconv>
#include <chrono>
#include <map>
#include <ctime>
#include <iostream>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>
#include <utility>
#include <variant>

#include "core/utf8.h"
#include "preview/http_request.h"
#include "services/tours/byte_range.h"
#include "services/tours/connection_cut.h"
#include "services/tours/faults.h"
#include "services/tours/secrets.h"
#include "services/tours/slug_rules.h"

namespace orivex::tours {
namespace {

using httplib::ContentReader;
using httplib::Request;
using httplib::Response;

// The largest JSON request is a file list of kMaxFilesPerTour entries of about 200 bytes each.
constexpr std::size_t kMaxJsonBodyBytes = 4 * 1024 * 1024;
// A file list nests three deep and has about ten tokens per file.
constexpr std::size_t kMaxJsonDepth = 16;
constexpr std::size_t kMaxJsonTokens = 16 * kMaxFilesPerTour;
constexpr std::size_t kMaxTitleBytes = 500;
constexpr std::size_t kMaxInstallIdBytes = 100;
constexpr std::int64_t kPublicationLeaseSeconds = 600;
constexpr std::chrono::minutes kSweepInterval{60};
constexpr std::size_t kReadChunkBytes = 256 * 1024;
constexpr const char* kIdPattern = "([a-z0-9]{1,64})";

std::string isoTime(std::chrono::system_clock::time_point time) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis % 1000));
  return text;
}

std::string isoNow() { return isoTime(std::chrono::system_clock::now()); }

std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Whole megabytes, at least 1, for the size messages.
std::string megabytes(std::uint64_t bytes) {
  const std::uint64_t rounded = (bytes + 512 * 1024) / (1024 * 1024);
  return std::to_string(rounded < 1 ? 1 : rounded) + " MB";
}

void answerJson(Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

void answerError(Response& res, const ApiError& error) {
  answerJson(res, error.status, {{"error", error.message}, {"code", error.code}});
}

// Whether a JSON text stays within the nesting depth and the number of values a request may have.
// Counted before parsing, so that a small body cannot make the parser build a huge value: strings,
// containers and separators are counted (numbers and literals sit between separators).
bool withinJsonBounds(std::string_view text) {
  std::size_t depth = 0;
  std::size_t tokens = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; ++tokens; break;
      case '[': case '{':
        if (++depth > kMaxJsonDepth) return false;
        ++tokens;
        break;
      case ']': case '}': depth -= depth > 0; break;
      case ',': ++tokens; break;
      default: break;
    }
    if (tokens > kMaxJsonTokens) return false;
  }
  return true;
}

// Reads a JSON request body of at most kMaxJsonBodyBytes.
std::variant<Json, ApiError> readJsonBody(const ContentReader& reader) {
  std::string body;
  bool tooLarge = false;
  const bool complete = reader([&](const char* data, std::size_t size) {
    if (body.size() + size > kMaxJsonBodyBytes) {
      tooLarge = true;
      return false;
    }
    body.append(data, size);
    return true;
  });
  if (tooLarge) return ApiError{413, "request_too_large", "The request is too large."};
  if (!complete) return ApiError{400, "bad_request", "The request arrived incomplete."};
  if (!withinJsonBounds(body)) return ApiError{400, "bad_request", "The request nests too deep or lists too many values."};
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return ApiError{400, "bad_request", "The request is not a JSON object."};
  return parsed;
}

std::string textField(const Json& body, const char* name) {
  const auto field = body.find(name);
  return field != body.end() && field->is_string() ? field->get<std::string>() : std::string();
}

// Served files are taken for what their extension says, never sniffed.
void addPageHeaders(Response& res) {
  res.set_header("X-Content-Type-Options", "nosniff");
}

// The Content-Length a request announced (0 without one; the largest value when unreadable).
std::uint64_t announcedLength(const Request& req) {
  if (!req.has_header("Content-Length")) return 0;
  const std::string text = req.get_header_value("Content-Length");
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  return error == std::errc() && end == text.data() + text.size() ? length : UINT64_MAX;
}

// A title as kept: valid UTF-8, the fallback when empty.
std::string usableTitle(const std::string& title, const std::string& fallback) {
  return title.empty() ? fallback : toValidUtf8(title);
}

// Where tours are served apart from the API: Host headers `hostBefore` + slug + `hostAfter` with one
// origin per tour, else the single host `hostAfter`.
struct TourSite {
  std::string scheme;
  std::string hostBefore;
  std::string hostAfter;
  bool perTour = false;
};

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<TourSite> tourSiteOf(const std::string& url) {
  if (url.empty()) return std::nullopt;
  const std::size_t schemeEnd = url.find("://");
  const std::string scheme = lowercase(url.substr(0, schemeEnd == std::string::npos ? 0 : schemeEnd + 3));
  if (scheme != "http://" && scheme != "https://") throw std::invalid_argument("The tours address must start with http:// or https://");
  std::string host = url.substr(schemeEnd + 3);
  while (!host.empty() && host.back() == '/') host.pop_back();
  if (host.empty() || host.find_first_of("/?#@ ") != std::string::npos) throw std::invalid_argument("The tours address must be a scheme and a host");
  static constexpr std::string_view kSlot = "{slug}";
  const std::size_t slot = host.find(kSlot);
  if (slot == std::string::npos) return TourSite{scheme, "", lowercase(host), false};
  if (host.find(kSlot, slot + 1) != std::string::npos) throw std::invalid_argument("The tours address names {slug} once at most");
  return TourSite{scheme, lowercase(host.substr(0, slot)), lowercase(host.substr(slot + kSlot.size())), true};
}

void answerPage(Response& res, int status, const std::string& message) {
  res.status = status;
  addPageHeaders(res);
  // Browsers may keep a 404 or 410 by themselves; a tour published again must be seen at once.
  res.set_header("Cache-Control", "no-cache");
  res.set_content("<!doctype html><meta charset=\"utf-8\"><title>" + message + "</title><p>" + message + "</p>\n",
                  "text/html; charset=utf-8");
}

}  // namespace

struct ToursService::Impl {
  ServiceOptions options;
  TourRecords& records;
  BlobStore& blobs;
  GuardedServer server;
  FaultSwitch faults;
  std::uint16_t boundPort = 0;
  std::atomic<bool> runActive{false};
  std::atomic<bool> stopRequested{false};
  // Keeping a new content and noting it, and dropping contents no tour uses, happen one at a time,
  // so that a content is never removed between its upload and its record.
  std::mutex contentLock;
  // Room held by uploads in progress (see `reserveRoom`), and when contents of unpublished tours are
  // next looked at.
  std::mutex roomLock;
  std::map<std::string, std::uint64_t> reservedByTour;
  std::uint64_t reservedTotal = 0;
  std::chrono::steady_clock::time_point nextSweep{};

  // Where the tours are served when not beside the API.
  std::optional<TourSite> tourSite;

  Impl(ServiceOptions o, TourRecords& r, BlobStore& b)
      : options(std::move(o)), records(r), blobs(b), server(options.limits), tourSite(tourSiteOf(options.toursUrl)) {}

  // The largest request body: a file, or a file list.
  std::uint64_t maxBodyBytes() const { return std::max<std::uint64_t>(options.maxFileBytes, kMaxJsonBodyBytes); }

  std::string baseUrl() const {
    if (!options.publicUrl.empty()) {
      std::string url = options.publicUrl;
      while (!url.empty() && url.back() == '/') url.pop_back();
      return url;
    }
    return "http://" + options.host + ":" + std::to_string(boundPort);
  }

  // The address visitors open a tour at.
  std::string tourUrl(const std::string& slug) const {
    if (!tourSite) return baseUrl() + "/" + slug + "/";
    if (tourSite->perTour) return tourSite->scheme + tourSite->hostBefore + slug + tourSite->hostAfter + "/";
    return tourSite->scheme + tourSite->hostAfter + "/" + slug + "/";
  }

  // For a request to the tours' host: the slug its host names with one origin per tour, or "" for the
  // shared tours host. Nothing for any other host (the API's).
  std::optional<std::string> tourHostOf(const Request& req) const {
    if (!tourSite) return std::nullopt;
    const std::string host = lowercase(req.get_header_value("Host"));
    if (!tourSite->perTour) return host == tourSite->hostAfter ? std::optional<std::string>("") : std::nullopt;
    const std::size_t fixed = tourSite->hostBefore.size() + tourSite->hostAfter.size();
    if (host.size() <= fixed || host.compare(0, tourSite->hostBefore.size(), tourSite->hostBefore) != 0 ||
        host.compare(host.size() - tourSite->hostAfter.size(), std::string::npos, tourSite->hostAfter) != 0) {
      return std::nullopt;
    }
    std::string slug = host.substr(tourSite->hostBefore.size(), host.size() - fixed);
    if (slug.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos) return std::nullopt;
    return slug;
  }

  Json tourInformation(const TourRecord& tour) const {
    return {{"tourId", tour.id},   {"slug", tour.slug},   {"title", tour.title}, {"url", tourUrl(tour.slug)},
            {"status", statusText(tour.status)}, {"updatedAt", tour.updatedAt}};
  }

  std::optional<ApiError> pausedError() const {
    if (!options.pausedMessage) return std::nullopt;
    return ApiError{503, "paused", *options.pausedMessage};
  }

  // The tour named in the request, when its owner key came with it.
  std::variant<TourRecord, ApiError> authorize(const Request& req, const std::string& tourId) {
    std::optional<TourRecord> tour = records.find(tourId);
    if (!tour) return ApiError{404, "not_found", "There is no such tour on this service."};
    const std::string header = req.get_header_value("Authorization");
    static constexpr std::string_view kBearer = "Bearer ";
    if (header.size() <= kBearer.size() || header.compare(0, kBearer.size(), kBearer) != 0) {
      return ApiError{401, "unauthorized", "This request needs the tour's owner key."};
    }
    if (!ownerKeyMatches(std::string_view(header).substr(kBearer.size()), tour->ownerKeyHash)) {
      return ApiError{403, "forbidden", "This key does not belong to this tour."};
    }
    if (tour->status == TourStatus::Removed) return removedError(*tour);
    return *tour;
  }

  static ApiError removedError(const TourRecord& tour) {
    return {410, "gone", tour.removedReason.empty() ? "This tour was removed from the service." : tour.removedReason};
  }

  // The answer to a write the records refused because the tour was removed meanwhile.
  ApiError removedMeanwhile(const std::string& tourId) {
    const std::optional<TourRecord> tour = records.find(tourId);
    return tour ? removedError(*tour) : ApiError{404, "not_found", "There is no such tour on this service."};
  }

  // Refuses a list whose files or whole are over the limits.
  std::optional<ApiError> limitsError(const std::vector<FileEntry>& files) const {
    std::uint64_t total = 0;
    for (const FileEntry& file : files) {
      if (file.size > options.maxFileBytes) {
        return ApiError{413, "file_too_large",
                        "\"" + file.path + "\" is " + megabytes(file.size) + ". One file can be at most " +
                            megabytes(options.maxFileBytes) + " for now."};
      }
      total += file.size;
    }
    if (total > options.maxTourBytes) {
      return ApiError{413, "tour_too_large",
                      "This tour is " + megabytes(total) + ". A published tour can be at most " +
                          megabytes(options.maxTourBytes) + " for now."};
    }
    return std::nullopt;
  }

  // Room held for one upload while it arrives, so that uploads running side by side cannot together
  // pass the limits; released when the upload ends (its content is then counted as stored).
  class Reservation {
   public:
    Reservation(Impl& service, std::string tourId, std::uint64_t bytes, std::uint64_t newBytes)
        : service_(&service), tourId_(std::move(tourId)), bytes_(bytes), newBytes_(newBytes) {}
    Reservation(Reservation&& other) noexcept
        : service_(std::exchange(other.service_, nullptr)), tourId_(std::move(other.tourId_)), bytes_(other.bytes_), newBytes_(other.newBytes_) {}
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    Reservation& operator=(Reservation&&) = delete;
    ~Reservation() {
      if (!service_) return;
      std::lock_guard guard(service_->roomLock);
      service_->reservedTotal -= newBytes_;
      if ((service_->reservedByTour[tourId_] -= bytes_) == 0) service_->reservedByTour.erase(tourId_);
    }

   private:
    Impl* service_;
    std::string tourId_;
    std::uint64_t bytes_;
    std::uint64_t newBytes_;
  };

  // Reserves room for an upload of `bytes` into a tour: a tour may hold its live files and a whole new
  // publication, and the service at most its total quota (a content it holds already takes no more).
  std::variant<Reservation, ApiError> reserveRoom(const std::string& tourId, const std::string& sha256, std::uint64_t bytes) {
    const std::uint64_t newBytes = blobs.has(sha256) ? 0 : bytes;
    std::lock_guard guard(roomLock);
    const std::uint64_t tourHolds = records.storedBytes(tourId) + reservedByTour[tourId];
    if (tourHolds + bytes > 2 * options.maxTourBytes) {
      if (reservedByTour[tourId] == 0) reservedByTour.erase(tourId);
      return ApiError{413, "tour_too_large", "This tour holds too many files. Publish it to clear out what it no longer uses."};
    }
    if (options.maxTotalBytes != 0 && newBytes != 0 && records.totalStoredBytes() + reservedTotal + newBytes > options.maxTotalBytes) {
      if (reservedByTour[tourId] == 0) reservedByTour.erase(tourId);
      return ApiError{507, "service_full", "The service has no room for more files right now. Please try again later."};
    }
    reservedByTour[tourId] += bytes;
    reservedTotal += newBytes;
    return Reservation(*this, tourId, bytes, newBytes);
  }

  // Drops, at most once per sweep interval, the contents of tours never published within their lease.
  void expireUnpublishedContents() {
    const auto now = std::chrono::steady_clock::now();
    {
      std::lock_guard guard(roomLock);
      if (now < nextSweep) return;
      nextSweep = now + kSweepInterval;
    }
    std::lock_guard guard(contentLock);
    const std::string cutoff = isoTime(std::chrono::system_clock::now() - options.unpublishedLease);
    for (const std::string& unused : records.expireUnpublished(cutoff)) blobs.remove(unused);
  }

  // Distinct hashes of the list, in list order, that the tour cannot publish yet.
  std::vector<std::string> missingContents(const std::string& tourId, const std::vector<FileEntry>& files) {
    std::set<std::string> hashes;
    for (const FileEntry& file : files) hashes.insert(file.sha256);
    std::set<std::string> held;
    for (const auto& [hash, size] : records.contentsOf(tourId, hashes)) {
      if (blobs.has(hash)) held.insert(hash);
    }
    std::vector<std::string> missing;
    std::set<std::string> listed;
    for (const FileEntry& file : files) {
      if (!held.contains(file.sha256) && listed.insert(file.sha256).second) missing.push_back(file.sha256);
    }
    return missing;
  }

  // --- API handlers -----------------------------------------------------------------------------

  void status(Response& res) const {
    Json body = {{"publishing", !options.pausedMessage.has_value()}};
    if (options.pausedMessage) body["message"] = *options.pausedMessage;
    body["limits"] = {{"maxFileBytes", options.maxFileBytes}, {"maxTourBytes", options.maxTourBytes}};
    if (tourSite) body["toursUrl"] = options.toursUrl;
    answerJson(res, 200, body);
  }

  void createTour(Response& res, const ContentReader& reader) {
    if (auto paused = pausedError()) return answerError(res, *paused);
    auto body = readJsonBody(reader);
    if (auto* error = std::get_if<ApiError>(&body)) return answerError(res, *error);
    const Json& request = std::get<Json>(body);
    std::string title = textField(request, "title");
    const std::string slug = textField(request, "slug");
    const std::string installId = textField(request, "installId");
    if (title.size() > kMaxTitleBytes || installId.size() > kMaxInstallIdBytes) {
      return answerError(res, {400, "bad_request", "The title or install id is too long."});
    }
    title = usableTitle(title, "Virtual tour");
    if (auto problem = slugProblem(slug)) return answerError(res, {400, "invalid_slug", *problem});
    // Every link gets the service's code (`addCode` is not honoured): an exact name such as
    // "paypal-login" or "favicon" would let anyone claim an address that looks like someone else's.
    if (slug.size() + 1 + kSlugCodeLength > kMaxSlugLength) {
      return answerError(res, {400, "invalid_slug",
                               "Use at most " + std::to_string(kMaxSlugLength - 1 - kSlugCodeLength) + " characters."});
    }
    const std::string ownerKey = randomHex(32);
    const std::string now = isoNow();
    TourRecord tour{randomHex(16), slug, title, installId, sha256Hex(ownerKey), TourStatus::Unpublished, now, now, ""};
    // A code that is already taken is drawn again.
    for (int attempt = 0; attempt < 20; ++attempt) {
      tour.slug = slug + "-" + randomSlugCode();
      if (records.create(tour)) {
        return answerJson(res, 201, {{"tourId", tour.id}, {"slug", tour.slug}, {"url", tourUrl(tour.slug)}, {"ownerKey", ownerKey}});
      }
    }
    answerError(res, {409, "slug_taken", "That link is already taken. Try another."});
  }

  void getTour(const Request& req, Response& res) {
    auto tour = authorize(req, req.matches[1]);
    if (auto* error = std::get_if<ApiError>(&tour)) return answerError(res, *error);
    answerJson(res, 200, tourInformation(std::get<TourRecord>(tour)));
  }

  void takeOffline(const Request& req, Response& res) {
    auto tour = authorize(req, req.matches[1]);
    if (auto* error = std::get_if<ApiError>(&tour)) return answerError(res, *error);
    const std::string tourId = std::get<TourRecord>(tour).id;
    if (!records.takeOffline(tourId, isoNow())) return answerError(res, removedMeanwhile(tourId));
    answerJson(res, 200, tourInformation(*records.find(tourId)));
  }

  void check(const Request& req, Response& res, const ContentReader& reader) {
    if (auto paused = pausedError()) return answerError(res, *paused);
    auto tour = authorize(req, req.matches[1]);
    if (auto* error = std::get_if<ApiError>(&tour)) return answerError(res, *error);
    auto body = readJsonBody(reader);
    if (auto* error = std::get_if<ApiError>(&body)) return answerError(res, *error);
    auto files = readFileList(std::get<Json>(body));
    if (auto* error = std::get_if<ApiError>(&files)) return answerError(res, *error);
    const auto& list = std::get<std::vector<FileEntry>>(files);
    if (auto error = limitsError(list)) return answerError(res, *error);
    answerJson(res, 200, {{"missing", missingContents(std::get<TourRecord>(tour).id, list)}});
  }

  void putBlob(const Request& req, Response& res, const ContentReader& reader) {
    if (auto paused = pausedError()) return answerError(res, *paused);
    auto tour = authorize(req, req.matches[1]);
    if (auto* error = std::get_if<ApiError>(&tour)) return answerError(res, *error);
    const std::string tourId = std::get<TourRecord>(tour).id;
    const std::string expected = req.matches[2];
    if (!isSha256Hex(expected)) return answerError(res, {400, "bad_request", "Not a SHA-256 value: " + toValidUtf8(expected)});
    const ApiError tooLarge{413, "file_too_large", "One file can be at most " + megabytes(options.maxFileBytes) + " for now."};
    const std::uint64_t announced = req.has_header("Content-Length") ? announcedLength(req) : options.maxFileBytes;
    if (announced > options.maxFileBytes) return answerError(res, tooLarge);
    expireUnpublishedContents();
    auto reservation = reserveRoom(tourId, expected, announced);
    if (auto* error = std::get_if<ApiError>(&reservation)) return answerError(res, *error);
    std::unique_ptr<BlobUpload> upload = blobs.beginUpload();
    if (!upload) return answerError(res, {500, "storage_failed", "The service could not store the file. Please try again."});
    Sha256 hash;
    std::uint64_t received = 0;
    std::optional<ApiError> refused;
    const bool complete = reader([&](const char* data, std::size_t size) {
      received += size;
      if (received > announced) refused = tooLarge;
      else if (!upload->append(data, size)) refused = ApiError{500, "storage_failed", "The service could not store the file. Please try again."};
      if (refused) return false;
      hash.update(data, size);
      return true;
    });
    if (refused) return answerError(res, *refused);
    if (!complete) return answerError(res, {400, "bad_request", "The file arrived incomplete."});
    if (hash.hex() != expected) {
      return answerError(res, {400, "hash_mismatch", "The file's bytes do not match its SHA-256. Please try again."});
    }
    std::lock_guard guard(contentLock);
    if (!upload->keep(expected)) return answerError(res, {500, "storage_failed", "The service could not store the file. Please try again."});
    if (!records.addContent(tourId, expected, received)) return answerError(res, removedMeanwhile(tourId));
    answerJson(res, 200, {{"sha256", expected}, {"size", received}});
  }

  void publish(const Request& req, Response& res, const ContentReader& reader) {
    if (auto paused = pausedError()) return answerError(res, *paused);
    auto tour = authorize(req, req.matches[1]);
    if (auto* error = std::get_if<ApiError>(&tour)) return answerError(res, *error);
    const std::string tourId = std::get<TourRecord>(tour).id;
    auto body = readJsonBody(reader);
    if (auto* error = std::get_if<ApiError>(&body)) return answerError(res, *error);
    auto files = readFileList(std::get<Json>(body));
    if (auto* error = std::get_if<ApiError>(&files)) return answerError(res, *error);
    const auto& list = std::get<std::vector<FileEntry>>(files);
    if (auto error = limitsError(list)) return answerError(res, *error);
    const std::string title = textField(std::get<Json>(body), "title");
    if (title.size() > kMaxTitleBytes) return answerError(res, {400, "bad_request", "The title is too long."});
    const bool hasIndex = std::any_of(list.begin(), list.end(), [](const FileEntry& file) { return file.path == "index.html"; });
    if (!hasIndex) return answerError(res, {400, "missing_index", "A tour needs an index.html file."});
    if (!records.claimPublication(tourId, unixNow(), unixNow() + kPublicationLeaseSeconds)) {
      return answerError(res, {409, "publication_running", "This tour is being published right now. Try again in a moment."});
    }
    struct Release {
      TourRecords& records;
      const std::string& tourId;
      // An unreleased claim ends by itself at its lease end; a failure here must not end the process.
      ~Release() {
        try {
          records.releasePublication(tourId);
        } catch (const std::exception&) {
        }
      }
    } release{records, tourId};
    // A removal that came while the request arrived.
    if (const std::optional<TourRecord> current = records.find(tourId); !current || current->status == TourStatus::Removed) {
      return answerError(res, removedMeanwhile(tourId));
    }
    const std::vector<std::string> missing = missingContents(tourId, list);
    if (!missing.empty()) {
      answerJson(res, 409, {{"error", "Some files have not been uploaded yet. Please publish again."}, {"code", "missing_files"}, {"missing", missing}});
      return;
    }
    std::set<std::string> hashes;
    for (const FileEntry& file : list) hashes.insert(file.sha256);
    const auto held = records.contentsOf(tourId, hashes);
    const std::map<std::string, std::uint64_t> sizes(held.begin(), held.end());
    for (const FileEntry& file : list) {
      if (sizes.at(file.sha256) != file.size) {
        return answerError(res, {400, "size_mismatch", "The size given for " + file.path + " does not match its file."});
      }
    }
    {
      std::lock_guard guard(contentLock);
      const std::string kept = usableTitle(title, std::get<TourRecord>(tour).title);
      const std::optional<std::vector<std::string>> unused = records.publish(tourId, list, kept, isoNow());
      if (!unused) return answerError(res, removedMeanwhile(tourId));
      for (const std::string& hash : *unused) blobs.remove(hash);
    }
    answerJson(res, 200, tourInformation(*records.find(tourId)));
  }

  // --- Published tours --------------------------------------------------------------------------

  // A tour address asked of the API's host: served there when tours live beside the API, else sent to
  // the tours' own host.
  void tourOnApiHost(const Request& req, Response& res) {
    const std::string slug = req.matches[1];
    const std::string rest = req.matches[2];
    if (slug == "api") return answerError(res, {404, "not_found", "There is nothing at this address."});
    if (!tourSite) return serveTour(req, res, slug, rest);
    res.status = 301;
    const std::string path = rest.empty() ? "" : rest.substr(1);
    res.set_header("Location", tourUrl(slug) + (isServablePath(path) ? path : ""));
  }

  // A request to the tours' host: only tours are there (the API is not), and only to be read.
  void tourOnToursHost(const Request& req, Response& res, const std::string& hostSlug) {
    if (req.method != "GET" && req.method != "HEAD") return answerPage(res, 405, "Tours can only be read.");
    if (!hostSlug.empty()) return serveTour(req, res, hostSlug, req.path);
    static const std::regex kTourPath(R"(/([a-z0-9][a-z0-9-]*)(/.*)?)");
    std::smatch parts;
    if (!std::regex_match(req.path, parts, kTourPath)) return answerPage(res, 404, "There is no tour at this address.");
    serveTour(req, res, parts[1], parts[2]);
  }

  void serveTour(const Request& req, Response& res, const std::string& slug, const std::string& rest) {
    // A tour's script must not install a service worker: it would outlive the tour's removal.
    if (req.get_header_value("Service-Worker") == "script") return answerPage(res, 403, "Tours cannot install service workers.");
    std::optional<TourRecord> tour = records.findBySlug(slug);
    if (!tour || tour->status == TourStatus::Unpublished) return answerPage(res, 404, "There is no tour at this address.");
    if (tour->status != TourStatus::Live) {
      // With an origin of its own, whatever the tour left in visitors' browsers goes with it.
      if (tourSite && tourSite->perTour) res.set_header("Clear-Site-Data", "\"cache\", \"storage\"");
      return answerPage(res, 410, tour->status == TourStatus::Removed ? "This tour was removed." : "This tour is offline.");
    }
    if (rest.empty()) {
      // Relative addresses inside the tour need the trailing slash.
      res.status = 301;
      res.set_header("Location", slug + "/");
      return;
    }
    std::string path = rest.substr(1);
    if (path.empty() || path.back() == '/') path += "index.html";
    // A path no publication can hold is not looked up (a NUL byte, say, which a database may cut at).
    if (!isServablePath(path)) return answerPage(res, 404, "There is no such file in this tour.");
    std::optional<FileEntry> file = records.liveFile(tour->id, path);
    std::shared_ptr<BlobReader> content = file ? std::shared_ptr<BlobReader>(blobs.open(file->sha256)) : nullptr;
    if (!content) return answerPage(res, 404, "There is no such file in this tour.");
    const std::string etag = "\"" + file->sha256 + "\"";
    res.set_header("ETag", etag);
    res.set_header("Cache-Control", "no-cache");
    addPageHeaders(res);
    if (req.get_header_value("If-None-Match") == etag) {
      res.status = 304;
      return;
    }
    res.set_header("Accept-Ranges", "bytes");
    const std::uint64_t size = content->size();
    const ByteRange range = byteRangeOf(req.get_header_value("Range"), size);
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      return answerPage(res, 416, "This part of the file does not exist.");
    }
    const std::uint64_t first = range.kind == ByteRange::Kind::Part ? range.first : 0;
    const std::uint64_t length = range.kind == ByteRange::Kind::Part ? range.length : size;
    if (range.kind == ByteRange::Kind::Part) {
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(first + length - 1) + "/" + std::to_string(size));
    }
    const std::string type(preview::mimeTypeFor(path));
    res.set_content_provider(
        static_cast<std::size_t>(length), type,
        [content, first](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          // One buffer per worker, kept: a new one each time costs the system more than the copy.
          static thread_local const std::unique_ptr<char[]> buffer(new char[kReadChunkBytes]);
          const std::size_t got = content->read(first + offset, buffer.get(), std::min(length, kReadChunkBytes));
          return got > 0 && sink.write(buffer.get(), got);
        });
  }

  // --- Wiring -----------------------------------------------------------------------------------

  void addCorsHeaders(Response& res) const {
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
    res.set_header("Access-Control-Max-Age", "600");
  }

  void routes() {
    const std::string api = "/api/v1";
    const std::string tour = api + "/tours/" + kIdPattern;
    server.Get(api + "/status", [this](const Request&, Response& res) { status(res); });
    server.Post(api + "/tours", [this](const Request&, Response& res, const ContentReader& reader) { createTour(res, reader); });
    server.Get(tour, [this](const Request& req, Response& res) { getTour(req, res); });
    server.Delete(tour, [this](const Request& req, Response& res) { takeOffline(req, res); });
    server.Post(tour + "/check", [this](const Request& req, Response& res, const ContentReader& reader) { check(req, res, reader); });
    server.Put(tour + "/blobs/([^/]*)", [this](const Request& req, Response& res, const ContentReader& reader) { putBlob(req, res, reader); });
    server.Post(tour + "/publish", [this](const Request& req, Response& res, const ContentReader& reader) { publish(req, res, reader); });
    server.Options(api + "/.*", [](const Request&, Response& res) { res.status = 204; });
    if (options.testFaults) {
      server.Post(api + "/_test/faults", [this](const Request& req, Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        const auto count = [&](const char* name) {
          return body.is_object() && body.contains(name) && body[name].is_number_integer() ? body[name].get<int>() : 0;
        };
        faults.arm(count("unavailable"), count("drop"));
        answerJson(res, 200, Json::object());
      });
      server.Get(api + "/_test/log", [this](const Request&, Response& res) { answerJson(res, 200, {{"requests", faults.takeLog()}}); });
    }
    server.Get(R"(/([a-z0-9][a-z0-9-]*)(/.*)?)", [this](const Request& req, Response& res) { tourOnApiHost(req, res); });
  }

  // Before any handler runs (and before a request body is read): injected faults, the request log,
  // and bodies announced larger than any request may be.
  httplib::Server::HandlerResponse beforeRouting(const Request& req, Response& res) {
    GuardedServer::headersRead();
    const bool isApi = req.path.rfind("/api/v1/", 0) == 0;
    const bool isControl = req.path.rfind("/api/v1/_test/", 0) == 0;
    // The library would apply a request's ranges itself, as many as asked and unclamped; served files
    // answer one clamped range of their own (see `serveTour`).
    const_cast<Request&>(req).ranges.clear();
    if (const std::optional<std::string> hostSlug = tourHostOf(req)) {
      tourOnToursHost(req, res, *hostSlug);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (isApi) addCorsHeaders(res);
    if (options.testFaults && isApi && !isControl && req.method != "OPTIONS") {
      faults.log(req.method, req.path);
      switch (faults.next()) {
        case FaultSwitch::Action::Drop:
          cutConnection(req.remote_addr, req.remote_port, req.local_port);
          return httplib::Server::HandlerResponse::Handled;
        case FaultSwitch::Action::Unavailable:
          res.set_header("Connection", "close");
          answerError(res, {503, "unavailable", "The publishing service is busy. Please try again."});
          return httplib::Server::HandlerResponse::Handled;
        case FaultSwitch::Action::None: break;
      }
    }
    if (announcedLength(req) > maxBodyBytes()) {
      res.set_header("Connection", "close");
      answerError(res, {413, "file_too_large", "One file can be at most " + megabytes(options.maxFileBytes) + " for now."});
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }
};

ToursService::ToursService(ServiceOptions options, TourRecords& records, BlobStore& blobs)
    : impl_(std::make_unique<Impl>(std::move(options), records, blobs)) {
  impl_->server.set_payload_max_length(impl_->maxBodyBytes());
  impl_->server.set_pre_routing_handler([this](const Request& req, Response& res) { return impl_->beforeRouting(req, res); });
  // A refusal may leave the request's body unread on the connection: the client must not send another
  // request over it.
  impl_->server.set_post_routing_handler([](const Request& req, Response& res) {
    const bool hasBody = announcedLength(req) > 0 || req.has_header("Transfer-Encoding");
    if (res.status >= 400 && hasBody) res.set_header("Connection", "close");
  });
  // A failure's cause (a database message, say) goes to the log, never to the client.
  impl_->server.set_exception_handler([](const Request& req, Response& res, std::exception_ptr failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      std::cerr << "orivex-tours: " << req.method << " " << req.path << " failed: " << error.what() << std::endl;
    } catch (...) {
      std::cerr << "orivex-tours: " << req.method << " " << req.path << " failed" << std::endl;
    }
    if (req.path.rfind("/api/v1/", 0) == 0) {
      answerError(res, {500, "server_error", "The service ran into a problem. Please try again."});
    } else {
      answerPage(res, 500, "The service ran into a problem. Please try again.");
    }
  });
  impl_->server.set_error_handler([](const Request& req, Response& res) {
    if (!res.body.empty() || res.status == 304 || res.status == 301) return;
    if (req.path.rfind("/api/v1/", 0) == 0) {
      answerError(res, {res.status, res.status == 404 ? "not_found" : "http_error", res.status == 404 ? "There is nothing at this address." : "The request could not be handled."});
    } else {
      answerPage(res, res.status, res.status == 404 ? "There is no tour at this address." : "The request could not be handled.");
    }
  });
  impl_->routes();
}

ToursService::~ToursService() { stop(); }

bool ToursService::bind() {
  if (impl_->options.port == 0) {
    const int port = impl_->server.bind_to_any_port(impl_->options.host);
    if (port <= 0) return false;
    impl_->boundPort = static_cast<std::uint16_t>(port);
  } else {
    if (!impl_->server.bind_to_port(impl_->options.host, impl_->options.port)) return false;
    impl_->boundPort = impl_->options.port;
  }
  impl_->server.widenBacklog();
  return true;
}

std::uint16_t ToursService::port() const { return impl_->boundPort; }

std::string ToursService::baseUrl() const { return impl_->baseUrl(); }

void ToursService::run() {
  impl_->runActive = true;
  if (!impl_->stopRequested) impl_->server.listen_after_bind();
  impl_->runActive = false;
}

void ToursService::stop() {
  impl_->stopRequested = true;
  // A stop that arrives while `run` is still starting waits until the server listens (or gives up).
  while (impl_->runActive && !impl_->server.is_running()) std::this_thread::yield();
  impl_->server.stop();
}

}  // namespace orivex::tours
