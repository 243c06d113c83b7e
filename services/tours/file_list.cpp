/*
 * Checks the file list of a request and turns it into typed entries. The shape of the JSON is
 * tested before any value is read, then each path and hash goes through its own check. The first
 * bad entry refuses the whole list, so a caller gets either every entry, in the order given, or
 * one error.
 */
#include "services/tours/file_list.h"

#include <set>

#include "core/utf8.h"

namespace orivex::tours {

bool isSha256Hex(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    // Uppercase digits are refused, so each hash has a single spelling.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool isServablePath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathBytes || !utf8::isValid(path)) return false;
  // As unsigned char, the bytes of multi-byte UTF-8 characters stay above 0x7F instead of turning
  // negative and failing the control test.
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  }
  std::size_t start = 0;
  // The <= lets a trailing slash yield an empty last segment: for "a/" the second round starts at
  // 2, the size, and refuses the path.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::variant<std::vector<FileEntry>, ApiError> readFileList(const Json& body) {
  const auto bad = [](std::string message) { return ApiError{400, "invalid_files", std::move(message)}; };
  if (!body.is_object() || !body.contains("files") || !body["files"].is_array()) {
    return bad("The request needs a list of files.");
  }
  const Json& files = body["files"];
  if (files.size() > kMaxFilesPerTour) {
    return bad("A tour can have at most " + std::to_string(kMaxFilesPerTour) + " files.");
  }
  std::vector<FileEntry> entries;
  std::set<std::string> paths;
  for (const Json& file : files) {
    // Negative and fractional sizes are not unsigned numbers and fail here, before get() converts
    // them.
    if (!file.is_object() || !file.contains("path") || !file["path"].is_string() || !file.contains("sha256") ||
        !file["sha256"].is_string() || !file.contains("size") || !file["size"].is_number_unsigned()) {
      return bad("Each file needs a path, a sha256 and a size.");
    }
    FileEntry entry{file["path"].get<std::string>(), file["sha256"].get<std::string>(), file["size"].get<std::uint64_t>()};
    // The path may have failed for not being UTF-8, so it is repaired before it goes into the
    // message.
    if (!isServablePath(entry.path)) return ApiError{400, "invalid_path", "This file path can't be published: " + toValidUtf8(entry.path)};
    if (!isSha256Hex(entry.sha256)) return bad("Not a SHA-256 value: " + toValidUtf8(entry.sha256));
    // Paths are compared byte by byte. Two paths may share one hash.
    if (!paths.insert(entry.path).second) return bad("The file " + entry.path + " is listed twice.");
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace orivex::tours
