/*
 * Decides how the preview server answers a request, working only on text and the file system. A
 * line goes through parseRequestLine, and planReply then combines the result with the Host values
 * that hostHeaderValue extracted. A target is checked twice: targetToRelativePath refuses bad
 * spellings as text, then resolveServedFile follows links on disk and checks where the file really
 * lies. Refusals travel as empty optionals until planReply turns them into a status. No mutable
 * state is shared, so connection threads can call these functions at the same time.
 */
#include "preview/http_request.h"

#include <array>
#include <system_error>
#include <utility>
#include <vector>

#include "core/command_records.h"
#include "core/utf8.h"

namespace orivex::preview {

namespace fs = std::filesystem;

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in a single pass, so "%252e" becomes "%2e" and not ".". For "%41" the digits give 4 * 16
// + 1 = 65, which is "A". A plus sign stays a plus sign.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A digit past the end counts as -1, so "%4" is refused like "%zz" and nothing is read beyond
    // the view.
    const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Together with the loop's own increment this skips all three characters of the escape.
    i += 2;
  }
  return out;
}

// Independent of the locale and leaves bytes above 127 alone, so UTF-8 sequences survive.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// "C:" and "C:name" begin with a drive prefix on Windows.
bool hasDrivePrefix(std::string_view component) {
  if (component.size() < 2 || component[1] != ':') return false;
  const char letter = component[0];
  return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
}

// Component-wise prefix test on canonical paths.
bool isInside(const fs::path& file, const fs::path& root) {
  auto fileIt = file.begin();
  for (auto rootIt = root.begin(); rootIt != root.end(); ++rootIt, ++fileIt) {
    // Comparing whole components keeps "/srv/root-other/x" out of "/srv/root", which a plain
    // string prefix test would let in.
    if (fileIt == file.end() || *fileIt != *rootIt) return false;
  }
  return true;
}

}  // namespace

std::optional<RequestLine> parseRequestLine(std::string_view line) {
  std::array<std::string_view, 2> words;
  std::size_t wordCount = 0;
  std::size_t index = 0;
  std::size_t wordStart = std::string_view::npos;
  while (index < line.size()) {
    const std::size_t start = index;
    // decodeAt moves index forward, which is why start is saved first and the loop has no
    // increment. Decoding runs to the end of the line, so a bad byte after the target also refuses
    // the request.
    const std::optional<char32_t> c = utf8::decodeAt(line, index);
    if (!c) return std::nullopt;
    const bool space = utf8::isWhiteSpace(*c);
    if (!space && wordStart == std::string_view::npos) wordStart = start;
    if (space && wordStart != std::string_view::npos) {
      // Words past the second are counted but not stored, so the array is never overrun.
      if (wordCount < words.size()) words[wordCount] = line.substr(wordStart, start - wordStart);
      ++wordCount;
      wordStart = std::string_view::npos;
    }
  }
  // The last word has no white space after it when the line lacks its ending, as in "GET /x".
  if (wordStart != std::string_view::npos) {
    if (wordCount < words.size()) words[wordCount] = line.substr(wordStart);
    ++wordCount;
  }
  RequestLine request;
  if (wordCount >= 1 && words[0] == "GET") request.method = Method::Get;
  if (wordCount >= 1 && words[0] == "HEAD") request.method = Method::Head;
  if (wordCount >= 2) request.target = std::string(words[1]);
  return request;
}

std::optional<fs::path> targetToRelativePath(std::string_view target) {
  // The cut comes before decoding, so an escaped "%3F" or "%23" stays part of the file name.
  target = target.substr(0, target.find_first_of("?#"));
  std::optional<std::string> decoded = percentDecode(target);
  // Validity is checked after decoding because plain ASCII such as "%ff" can decode to bytes that
  // are not UTF-8.
  if (!decoded || !utf8::isValid(*decoded)) return std::nullopt;
  // A NUL byte would silently cut the path short in every system call.
  if (decoded->find('\0') != std::string::npos) return std::nullopt;

  std::string_view rest = *decoded;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (rest.empty()) return fs::path("index.html");
  // A leading backslash is a root (or a \\server\share prefix) on Windows.
  if (rest.front() == '\\') return std::nullopt;

  fs::path relative;
  bool first = true;
  std::size_t start = 0;
  // With "<=" a trailing separator yields one last empty component, which is skipped: "a/" ends as
  // "a".
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(start, end - start);
    if (first && hasDrivePrefix(component)) return std::nullopt;
    // Refused even where the result would stay below the root, as in "/a/..", so no counting of
    // levels is needed.
    if (component == "..") return std::nullopt;
    if (component == "." && first) return std::nullopt;  // "./x" starts with the current folder
    // Appending an empty component would add a trailing separator to the path, so it is skipped.
    if (!component.empty() && component != ".") relative /= pathFromText(component);
    first = false;
    start = end + 1;
  }
  if (relative.empty()) return std::nullopt;
  return relative;
}

std::optional<fs::path> resolveServedFile(const fs::path& root, const fs::path& relative) {
  std::error_code error;
  // The root is made canonical too; otherwise a link in the root's own path would make every file
  // below it look outside. canonical fails for a path that does not exist, which covers missing
  // files and a missing root.
  const fs::path canonicalRoot = fs::canonical(root, error);
  if (error) return std::nullopt;
  const fs::path canonicalFile = fs::canonical(canonicalRoot / relative, error);
  if (error) return std::nullopt;
  // This has to follow link resolution, since a link inside the root may point anywhere.
  if (!isInside(canonicalFile, canonicalRoot)) return std::nullopt;
  if (!fs::is_regular_file(canonicalFile, error) || error) return std::nullopt;
  return canonicalFile;
}

std::optional<std::string_view> hostHeaderValue(std::string_view headerLine) {
  static constexpr std::string_view kName = "host:";
  if (headerLine.size() < kName.size()) return std::nullopt;
  for (std::size_t i = 0; i < kName.size(); ++i) {
    if (asciiLower(headerLine[i]) != kName[i]) return std::nullopt;
  }
  std::string_view value = headerLine.substr(kName.size());
  const std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string_view();
  const std::size_t last = value.find_last_not_of(" \t\r\n");
  return value.substr(first, last - first + 1);
}

bool namesThisServer(const std::vector<std::string>& hostValues, std::uint16_t port) {
  // Two Host lines are refused even when they are equal.
  if (hostValues.size() != 1) return false;
  const std::string_view value = hostValues.front();
  const std::size_t colon = value.rfind(':');
  // The port is compared as text and is required: for port 8080, "localhost:8080" passes, while
  // "localhost" and "localhost:08080" do not.
  if (colon == std::string_view::npos || value.substr(colon + 1) != std::to_string(port)) return false;
  std::string name(value.substr(0, colon));
  for (char& c : name) c = asciiLower(c);
  return name == "127.0.0.1" || name == "localhost";
}

Reply planReply(const RequestLine& request, const std::vector<std::string>& hostValues, std::uint16_t port,
                const fs::path& root) {
  // Checking the Host first means a request under a foreign name learns nothing about methods or
  // files.
  if (!namesThisServer(hostValues, port)) return {421, kMisdirectedBody, std::nullopt};
  if (request.method == Method::NotAllowed) return {405, kMethodNotAllowedBody, std::nullopt};
  std::optional<fs::path> relative = targetToRelativePath(request.target);
  // A refused target and a missing file both end in the same 404, so the client cannot tell them
  // apart.
  std::optional<fs::path> file = relative ? resolveServedFile(root, *relative) : std::nullopt;
  if (!file) return {404, kNotFoundBody, std::nullopt};
  return {200, {}, std::move(file)};
}

std::string_view mimeTypeFor(const fs::path& file) {
  static constexpr std::pair<std::string_view, std::string_view> kTable[] = {
      {"html", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json; charset=utf-8"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"png", "image/png"},
      {"webp", "image/webp"},
      {"gif", "image/gif"},
      {"svg", "image/svg+xml"},
      {"mp4", "video/mp4"},
      {"webm", "video/webm"},
      {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},
      {"m4a", "audio/mp4"},
      {"ogg", "audio/ogg"},
      {"pdf", "application/pdf"},
      {"glb", "model/gltf-binary"},
      {"gltf", "model/gltf+json"},
  };
  static constexpr std::string_view kDefault = "application/octet-stream";
  // extension() keeps the dot, and is empty for "README" and for a name like ".html", so both get
  // the default type.
  std::string extension = file.extension().string();
  if (extension.size() < 2 || !utf8::isValid(extension)) return kDefault;
  extension.erase(0, 1);
  for (char& c : extension) c = asciiLower(c);
  for (const auto& [known, type] : kTable) {
    if (extension == known) return type;
  }
  return kDefault;
}

std::string responseHead(int status, std::string_view contentType, std::uint64_t contentLength) {
  // Any status without a line below is sent as "OK", so a new status needs its reason added here.
  std::string_view reason = "OK";
  if (status == 404) reason = "Not Found";
  if (status == 405) reason = "Method Not Allowed";
  if (status == 421) reason = "Misdirected Request";
  if (status == 503) reason = "Service Unavailable";
  std::string head;
  head.reserve(160);
  head += "HTTP/1.1 ";
  head += std::to_string(status);
  head += ' ';
  head += reason;
  head += "\r\nContent-Type: ";
  head += contentType;
  head += "\r\nContent-Length: ";
  // The length describes the full body even when a HEAD answer leaves the body out.
  head += std::to_string(contentLength);
  head += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  return head;
}

}  // namespace orivex::preview
