#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.h"
#include "services/tours/api_error.h"

// The file lists of `check` and `publish`: where each file is served, its content hash and size.
namespace orivex::tours {

struct FileEntry {
  std::string path;
  std::string sha256;
  std::uint64_t size = 0;
};

inline constexpr std::size_t kMaxFilesPerTour = 20000;
inline constexpr std::size_t kMaxPathBytes = 1024;

// 64 lowercase hexadecimal characters.
bool isSha256Hex(std::string_view text);

// A path a published file may be served at: relative, "/"-separated, valid UTF-8, no empty, "." or
// ".." segment, no backslash and no control character.
bool isServablePath(std::string_view path);

// Reads the `files` field of a request body; refuses a malformed list naming what is wrong.
std::variant<std::vector<FileEntry>, ApiError> readFileList(const Json& body);

}  // namespace orivex::tours
