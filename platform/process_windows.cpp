/*
 * Offers the process services on Win32 calls. A restart starts a second process and ends this one,
 * while runOnThreadWithStack lends the caller's work to a new thread and blocks until it ends.
 */
#include "platform/process.h"

#include <windows.h>

#include "platform/windows_text.h"

namespace orivex::platform {

std::filesystem::path currentExecutablePath() {
  static const std::filesystem::path path = [] {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) return std::filesystem::path();
      // A result equal to the buffer size means the path was cut off, so the buffer doubles, from
      // 260 to 520 and so on, until there is room to spare.
      if (length < buffer.size()) return std::filesystem::path(buffer.substr(0, length));
      buffer.resize(buffer.size() * 2);
    }
  }();
  return path;
}

std::string restartProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
  // Windows has no exec: start the new run, then end this one with success.
  std::wstring commandLine = quoteArgument(executable.native());
  // Starts at 1 because the executable's path already stands in the place of arguments[0].
  for (std::size_t i = 1; i < arguments.size(); ++i) commandLine += L" " + quoteArgument(widen(arguments[i]));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return lastWindowsErrorMessage();
  }
  // Closing the handles only gives up this process's references; the new run continues.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ExitProcess(0);
}

namespace {

DWORD WINAPI runWork(LPVOID data) {
  (*static_cast<const std::function<void()>*>(data))();
  return 0;
}

}  // namespace

bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work) {
  // With this flag stackBytes is the address space reserved for the stack; without it, it would be
  // the amount committed at the start.
  HANDLE thread = CreateThread(nullptr, stackBytes, runWork, const_cast<std::function<void()>*>(&work),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  const bool finished = WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return finished;
}

}  // namespace orivex::platform
