#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The addresses the web view may show, and the address form of readable local files.
namespace orivex::shell {

// The application's own origin: the editor's embedded files are served under it.
inline constexpr std::string_view kAppScheme = "orivex";
inline constexpr std::string_view kAppOrigin = "orivex://app";
// Files from folders the host made readable: orivex-file://localhost/<percent-encoded absolute path>.
inline constexpr std::string_view kFileScheme = "orivex-file";
inline constexpr std::string_view kFileOrigin = "orivex-file://localhost";

// The content security policy of the editor's pages: scripts, styles and fetches only from the
// application's own origin; pictures and media also from the readable-file scheme, blob and data
// addresses; workers (the picture worker) only from the application's own origin; no frames, plug-ins,
// forms or other origins.
inline constexpr std::string_view kEditorContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' orivex-file: blob: data:; "
    "media-src 'self' orivex-file: blob: data:; connect-src 'self' orivex-file: blob: data:; font-src 'self' data:; "
    "worker-src 'self'; frame-src 'none'; child-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

// The start page the main window opens.
std::string startPageAddress(std::string_view startPage);

// Whether the web view may navigate (a frame) to this address: only the application's own origin, and
// the page's own blank, srcdoc and blob documents. Everything else (other origins, file:, data:, local
// files) is refused; links meant for a browser go through open_in_browser.
bool isAppAddress(std::string_view uri);

// Whether the address is a page of the application's own origin itself: the only documents whose
// main frame may call the host (not about:, blob: or srcdoc documents, though the view may show them).
bool isAppPage(std::string_view uri);

// The local path a readable-file address names; none when the address is not one (wrong scheme or host,
// relative path, NUL byte).
std::optional<std::filesystem::path> filePathOfFileAddress(std::string_view uri);

// The readable-file address of an absolute path (what the page's convertFileSrc computes).
std::string fileAddressOf(const std::filesystem::path& path);

// One byte range of a file, both ends included.
struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  bool operator==(const ByteRange&) const = default;
};

// Reads a Range header ("bytes=100-199", "bytes=100-", "bytes=-500") against a file of `size` bytes,
// so media can be played from the middle. None when the whole file should be sent (no header, several
// ranges, another unit or a malformed header); `unsatisfiable` is set when the range lies beyond the end.
std::optional<ByteRange> parseByteRange(std::string_view header, std::uint64_t size, bool& unsatisfiable);

}  // namespace orivex::shell
