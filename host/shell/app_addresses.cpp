#include "host/shell/app_addresses.h"

#include "host/shell/resource_table.h"

namespace orivex::shell {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// True when `uri` is exactly the origin, or the origin followed by a path, query or fragment.
bool isUnderOrigin(std::string_view uri, std::string_view origin) {
  if (!startsWith(uri, origin)) return false;
  std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace

std::string startPageAddress(std::string_view startPage) {
  std::string address(kAppOrigin);
  if (startPage.empty() || startPage.front() != '/') address += '/';
  return address + std::string(startPage);
}

bool isAppAddress(std::string_view uri) {
  if (isUnderOrigin(uri, kAppOrigin)) return true;
  if (uri == "about:blank" || uri == "about:srcdoc") return true;
  // Blob documents the page made itself carry the page's origin.
  if (startsWith(uri, "blob:")) return isUnderOrigin(uri.substr(5), kAppOrigin);
  return false;
}

std::optional<std::filesystem::path> filePathOfFileAddress(std::string_view uri) {
  if (!isUnderOrigin(uri, kFileOrigin)) return std::nullopt;
  std::string path = requestPathOf(uri);
  if (path.find('\0') != std::string::npos) return std::nullopt;
  std::filesystem::path result(path);
  if (!result.is_absolute()) return std::nullopt;
  return result;
}

std::string fileAddressOf(const std::filesystem::path& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out(kFileOrigin);
  std::string text = path.generic_string();
  if (text.empty() || text.front() != '/') out += '/';
  for (unsigned char c : text) {
    // Same set as the page's encodeURIComponent, with "/" kept as the separator.
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 std::string_view("-_.!~*'()/").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace orivex::shell
