#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The request handling of the preview server, without sockets: reading the
// request line, turning its target into a file below the served folder, and
// the exact answers. Every function here is pure or reads only the file system.
namespace orivex::preview {

enum class Method { Get, Head, NotAllowed };

struct RequestLine {
  Method method = Method::NotAllowed;
  std::string target = "/";  // the second word; "/" when the line has none
};

// Splits a request line (with or without its line ending) at white space.
// Nothing when the line is not valid UTF-8: the connection is then closed
// without an answer. Any method other than exactly "GET" or "HEAD" is NotAllowed.
std::optional<RequestLine> parseRequestLine(std::string_view line);

// Turns a request target into a path relative to the served folder: cut at
// the first "?" or "#", percent-decode, drop leading "/", "index.html" for
// nothing, and accept only ordinary path components. Nothing means 404.
std::optional<std::filesystem::path> targetToRelativePath(std::string_view target);

// Resolves root/relative with every link followed and answers the canonical
// file when it lies inside the canonical root and is a regular file.
// Nothing means 404.
std::optional<std::filesystem::path> resolveServedFile(const std::filesystem::path& root,
                                                       const std::filesystem::path& relative);

// The value of a "Host" header line (the name in any ASCII case), without the
// white space around it and the line ending; nothing for any other line.
std::optional<std::string_view> hostHeaderValue(std::string_view headerLine);

// True when the request's Host header values name this server: exactly one
// value, "127.0.0.1" or "localhost" (in any ASCII case), ":" and the server's
// port. Any other name may be one that a web page pointed at 127.0.0.1 to read
// the preview (DNS rebinding), so it is refused, as is a missing Host.
bool namesThisServer(const std::vector<std::string>& hostValues, std::uint16_t port);

// What a request gets: a status with a short text body, or 200 with the file.
struct Reply {
  int status = 404;
  std::string_view body;                   // the text answer's body (not for 200)
  std::optional<std::filesystem::path> file;  // the canonical file to send (200 only)
};

// The reply to a request line and its Host values, for a server on `port`
// answering from `root`: 421 for a Host that does not name the server, then
// 405 for a method other than GET and HEAD, then the file or 404.
Reply planReply(const RequestLine& request, const std::vector<std::string>& hostValues, std::uint16_t port,
                const std::filesystem::path& root);

// Content-Type by the extension after ASCII lower-casing;
// "application/octet-stream" for anything not in the table.
std::string_view mimeTypeFor(const std::filesystem::path& file);

// The status line and headers of an answer, ending with the empty line.
std::string responseHead(int status, std::string_view contentType, std::uint64_t contentLength);

inline constexpr std::string_view kPlainText = "text/plain; charset=utf-8";
inline constexpr std::string_view kNotFoundBody = "Not found";
inline constexpr std::string_view kMethodNotAllowedBody = "Method not allowed";
inline constexpr std::string_view kMisdirectedBody = "Misdirected request";
inline constexpr std::string_view kBusyBody = "Server busy";

// Longest request line (and longest header line) the server reads; a longer
// one closes the connection without an answer.
inline constexpr std::size_t kMaxLineBytes = 8 * 1024;
// Most header bytes read after the request line before the connection is closed.
inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

}  // namespace orivex::preview
