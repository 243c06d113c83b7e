#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// Content-Type by the extension after ASCII lower-casing;
// "application/octet-stream" for anything not in the table.
std::string_view mimeTypeFor(const std::filesystem::path& file);

// The status line and headers of an answer, ending with the empty line.
std::string responseHead(int status, std::string_view contentType, std::uint64_t contentLength);

inline constexpr std::string_view kPlainText = "text/plain; charset=utf-8";
inline constexpr std::string_view kNotFoundBody = "Not found";
inline constexpr std::string_view kMethodNotAllowedBody = "Method not allowed";

// Longest request line (and longest header line) the server reads; a longer
// one closes the connection without an answer.
inline constexpr std::size_t kMaxLineBytes = 8 * 1024;
// Most header bytes read after the request line before the connection is closed.
inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

}  // namespace orivex::preview
