#pragma once

#include <string>
#include <string_view>

// Text at the edge of the Windows API: the program speaks UTF-8, the API UTF-16.
namespace orivex::platform {

// UTF-8 → UTF-16; invalid bytes become U+FFFD.
std::wstring widen(std::string_view text);
// UTF-16 → UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view text);

// Quotes one argument so that CommandLineToArgvW (and the C runtime) read it back unchanged.
std::wstring quoteArgument(std::wstring_view argument);

// The system's message for a Windows error code (GetLastError()).
std::string windowsErrorMessage(unsigned long error);
// The system's message for the calling thread's last error.
std::string lastWindowsErrorMessage();

}  // namespace orivex::platform
