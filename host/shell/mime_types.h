#pragma once

#include <string>
#include <string_view>

namespace orivex::shell {

// The Content-Type the web view gets for a file, chosen by its extension (case-insensitive); text types
// carry "; charset=utf-8". Unknown extensions are "application/octet-stream".
std::string mimeTypeForPath(std::string_view path);

}  // namespace orivex::shell
