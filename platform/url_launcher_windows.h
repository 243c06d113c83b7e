#pragma once

#include <string>
#include <string_view>

namespace orivex::platform {

// The command line that starts `rundll32` (at its full path) with exactly two arguments:
// "url.dll,FileProtocolHandler" and the address.
std::wstring fileProtocolHandlerCommandLine(std::wstring_view rundll32, std::string_view url);

}  // namespace orivex::platform
