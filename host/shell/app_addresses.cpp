/*
 * Decides which addresses the web view may show or fetch, and converts between local paths and
 * their address form. The address checks rest on isUnderOrigin, which compares the origin and then
 * the character after it. fileAddressOf and filePathOfFileAddress are inverses for absolute paths;
 * neither looks at the disk, so whether a file may be read has to be asked separately.
 * parseByteRange turns a Range header into inclusive positions inside a file of known size.
 */
#include "host/shell/app_addresses.h"

#include <cctype>

#include "host/shell/resource_table.h"

namespace orivex::shell {

namespace {

// "http://" or "https://" and a host of letters, digits, dots and dashes, with an optional port: an
// origin that cannot change the meaning of the policy it is written into.
bool isWebOrigin(std::string_view origin) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (origin.substr(0, scheme.size()) != scheme) continue;
    const std::string_view rest = origin.substr(scheme.size());
    const std::size_t colon = rest.find(':');
    const std::string_view host = rest.substr(0, colon);
    const std::string_view port = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (host.empty() || (colon != std::string_view::npos && (port.empty() || port.size() > 5))) return false;
    // Spaces, semicolons, quotes, "*" and "/" all fail here, so the text can neither add a source
    // nor end the directive.
    for (const char c : host) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    }
    for (const char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
  }
  return false;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// True when `uri` is exactly the origin, or the origin followed by a path, query or fragment.
bool isUnderOrigin(std::string_view uri, std::string_view origin) {
  if (!startsWith(uri, origin)) return false;
  std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace

// Builds the same policy as kEditorContentSecurityPolicy, with the tours origin added to
// connect-src if it passes isWebOrigin. Any other value, including an empty one, is left out and
// the policy is otherwise unchanged.
std::string editorContentSecurityPolicy(std::string_view toursOrigin) {
  std::string connect = "'self' orivex-file: blob: data:";
  if (isWebOrigin(toursOrigin)) connect += " " + std::string(toursOrigin);
  return "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' orivex-file: blob: data:; "
         "media-src 'self' orivex-file: blob: data:; connect-src " + connect + "; font-src 'self' data:; "
         "worker-src 'self'; frame-src 'none'; child-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'; "
         "frame-ancestors 'none'";
}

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

bool isAppPage(std::string_view uri) { return isUnderOrigin(uri, kAppOrigin); }

std::optional<std::filesystem::path> filePathOfFileAddress(std::string_view uri) {
  if (!isUnderOrigin(uri, kFileOrigin)) return std::nullopt;
  std::string path = requestPathOf(uri);
  // Checked on the decoded path, because "%00" becomes a NUL only there, and file calls that take
  // C strings would stop reading at it.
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
  // The bytes are read as unsigned so that c >> 4 stays within 0 to 15 for non-ASCII text. Byte
  // 0xC3 becomes "%C3" and a space becomes "%20".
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

std::optional<ByteRange> parseByteRange(std::string_view header, std::uint64_t size, bool& unsatisfiable) {
  unsatisfiable = false;
  constexpr std::string_view kUnit = "bytes=";
  if (!startsWith(header, kUnit)) return std::nullopt;
  std::string_view bounds = header.substr(kUnit.size());
  while (!bounds.empty() && bounds.front() == ' ') bounds.remove_prefix(1);
  while (!bounds.empty() && bounds.back() == ' ') bounds.remove_suffix(1);
  std::size_t dash = bounds.find('-');
  // A missing dash or a list of ranges counts as no range, so the caller sends the whole file.
  if (dash == std::string_view::npos || bounds.find(',') != std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view text, std::uint64_t& value) {
    // Nineteen digits always fit in 64 bits, so stoull cannot throw; longer numbers make the
    // header malformed.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    value = std::stoull(std::string(text));
    return true;
  };
  std::string_view from = bounds.substr(0, dash), to = bounds.substr(dash + 1);
  ByteRange range;
  if (from.empty()) {
    std::uint64_t suffix = 0;  // the last `suffix` bytes
    if (!number(to, suffix)) return std::nullopt;
    if (suffix == 0 || size == 0) {
      unsatisfiable = true;
      return std::nullopt;
    }
    // With size 1000, a suffix of 200 gives 800 to 999, and a suffix of 5000 gives the whole file
    // instead of wrapping below zero.
    range.first = suffix >= size ? 0 : size - suffix;
    range.last = size - 1;
    return range;
  }
  if (!number(from, range.first)) return std::nullopt;
  if (to.empty()) {
    // The zero for an empty file only avoids wrapping size - 1; the check below then reports the
    // range as unsatisfiable.
    range.last = size == 0 ? 0 : size - 1;
  } else if (!number(to, range.last) || range.last < range.first) {
    return std::nullopt;
  }
  if (range.first >= size) {
    unsatisfiable = true;
    return std::nullopt;
  }
  // Done after the start is known to lie inside the file, so first <= last still holds: 900-5000
  // of 1000 bytes becomes 900-999.
  if (range.last >= size) range.last = size - 1;
  return range;
}

}  // namespace orivex::shell
