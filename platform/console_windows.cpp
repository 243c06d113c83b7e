#include "platform/console.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/windows_text.h"

namespace orivex::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

namespace {

// Set by the console's control handler (which the system calls on a thread of its own); wait()
// waits for it.
HANDLE gStopEvent = nullptr;

BOOL WINAPI onConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      SetEvent(gStopEvent);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool StopRequest::prepare(std::string& error) {
  if (gStopEvent != nullptr) return true;
  gStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (gStopEvent == nullptr || !SetConsoleCtrlHandler(onConsoleControl, TRUE)) {
    error = lastWindowsErrorMessage();
    return false;
  }
  return true;
}

void StopRequest::wait() { WaitForSingleObject(gStopEvent, INFINITE); }

}  // namespace orivex::platform
