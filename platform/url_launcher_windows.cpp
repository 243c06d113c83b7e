/*
 * Opens an address by starting rundll32 directly, without a shell in between. launchUrl finds the
 * program, has fileProtocolHandlerCommandLine quote each part, and reports only a failure to start
 * it.
 */
#include <windows.h>

#include <string>

#include "platform/url_launcher.h"
#include "platform/url_launcher_windows.h"
#include "platform/windows_text.h"

namespace orivex::platform {

std::wstring fileProtocolHandlerCommandLine(std::wstring_view rundll32, std::string_view url) {
  return quoteArgument(rundll32) + L" " + quoteArgument(L"url.dll,FileProtocolHandler") + L" " +
         quoteArgument(widen(url));
}

std::optional<std::string> launchUrl(const std::string& url) {
  // rundll32 from the system folder, never from the search path.
  wchar_t systemDir[MAX_PATH];
  const UINT length = GetSystemDirectoryW(systemDir, MAX_PATH);
  // On success the length leaves out the terminator, so MAX_PATH or more means that the path did
  // not fit.
  if (length == 0 || length >= MAX_PATH) return lastWindowsErrorMessage();
  const std::wstring program = std::wstring(systemDir, length) + L"\\rundll32.exe";
  std::wstring commandLine = fileProtocolHandlerCommandLine(program, url);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The program is named separately so that Windows need not derive it from the command line,
  // which must be a writable buffer because CreateProcessW may modify it.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    return lastWindowsErrorMessage();
  }
  // The outcome is not observed.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return std::nullopt;
}

}  // namespace orivex::platform
