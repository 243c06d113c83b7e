#include "store/path_rules.h"

#include "core/command_records.h"
#include "core/utf8.h"

namespace orivex::store {

namespace {

bool isAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Length of the white-space character that ends at text.size(), or 0.
std::size_t trailingWhiteSpaceLength(std::string_view text) {
  // A UTF-8 sequence is at most four bytes; try each possible start.
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    std::size_t index = text.size() - length;
    auto c = utf8::decodeAt(text, index);
    if (c && index == text.size()) return utf8::isWhiteSpace(*c) ? length : 0;
  }
  return 0;
}

}  // namespace

std::string_view trimUnicodeWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    std::size_t index = 0;
    auto c = utf8::decodeAt(text, index);
    if (!c || !utf8::isWhiteSpace(*c)) break;
    text.remove_prefix(index);
  }
  while (!text.empty()) {
    const std::size_t length = trailingWhiteSpaceLength(text);
    if (length == 0) break;
    text.remove_suffix(length);
  }
  return text;
}

Result<std::filesystem::path> validateProjectFilePath(std::string_view path) {
  if (trimUnicodeWhiteSpace(path).empty()) return CommandError::emptyProjectPath();
  std::filesystem::path accepted = pathFromText(path);
  // extension() is empty for a name that only begins with a dot (".json"),
  // for "." and "..", and for a path ending in a separator.
  const std::string extension = pathText(accepted.extension());
  if (extension.size() != 5) return CommandError::notJsonProjectFile();
  std::string lowered;
  for (char c : extension) lowered += asciiLower(c);
  if (lowered != ".json") return CommandError::notJsonProjectFile();
  return accepted;
}

Result<std::string> safePackageRelativePath(std::string_view text) {
  const auto refuse = [&] {
    return CommandError::invalidAssetContents("Unsafe relative path in export package: " + toValidUtf8(text));
  };
  const std::string_view trimmed = trimUnicodeWhiteSpace(text);
  if (trimmed.empty() || trimmed.front() == '/' || trimmed.front() == '\\') return refuse();
  // ":" would name a drive or an alternate data stream on Windows; a NUL byte
  // would cut the path short where the system reads it.
  if (trimmed.find(':') != std::string_view::npos || trimmed.find('\0') != std::string_view::npos) return refuse();
  std::size_t start = 0;
  while (true) {
    const std::size_t end = trimmed.find('/', start);
    const std::string_view part = trimmed.substr(start, end == std::string_view::npos ? end : end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) return refuse();
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::string(trimmed);
}

std::string storedAssetFileName(std::string_view fileName) {
  std::string name;
  name.reserve(fileName.size());
  std::size_t index = 0;
  while (index < fileName.size()) {
    const char c = fileName[index];
    if (isAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_') {
      name += c;
      ++index;
      continue;
    }
    // One "_" per character; a byte that starts no valid sequence counts as one.
    if (!utf8::decodeAt(fileName, index)) ++index;
    name += '_';
  }
  const std::size_t first = name.find_first_not_of('_');
  if (first == std::string::npos) return "asset.bin";
  return name.substr(first, name.find_last_not_of('_') - first + 1);
}

}  // namespace orivex::store
