#include <windows.h>

#include <string>
#include <system_error>

#include "platform/url_launcher.h"

namespace orivex::platform {

namespace {

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// Quotes one argument by the rules of CommandLineToArgvW.
std::wstring quoteArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::string lastErrorMessage() { return std::system_category().message(static_cast<int>(GetLastError())); }

}  // namespace

std::optional<std::string> launchUrl(const std::string& url) {
  // rundll32 from the system folder, never from the search path.
  wchar_t systemDir[MAX_PATH];
  const UINT length = GetSystemDirectoryW(systemDir, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return lastErrorMessage();
  const std::wstring program = std::wstring(systemDir) + L"\\rundll32.exe";
  std::wstring commandLine = quoteArgument(program) + L" url.dll,FileProtocolHandler " + quoteArgument(widen(url));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    return lastErrorMessage();
  }
  // The outcome is not observed.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return std::nullopt;
}

}  // namespace orivex::platform
