/*
 * Converts text between UTF-8 and UTF-16, quotes arguments for a command line, and turns Windows
 * error codes into text.
 */
#include "platform/windows_text.h"

#include <windows.h>

#include <system_error>

namespace orivex::platform {

std::wstring widen(std::string_view text) {
  // The conversion call treats a length of zero as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures, the second fills. As the size is given explicitly, no terminator
  // is counted.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// Backslashes are held back until the next character shows their role: a\"b becomes "a\\\"b", its
// one backslash doubled and one more added for the quote.
std::wstring quoteArgument(std::wstring_view argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; elsewhere they stand for themselves.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::string windowsErrorMessage(unsigned long error) {
  std::string message = std::system_category().message(static_cast<int>(error));
  // FormatMessage ends its text with a line break.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}

// Call it directly after the failure, since another API call may overwrite the thread's last
// error.
std::string lastWindowsErrorMessage() { return windowsErrorMessage(GetLastError()); }

}  // namespace orivex::platform
