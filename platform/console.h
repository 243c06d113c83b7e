#pragma once

#include <string>
#include <vector>

// The command-line program's side of the system: its arguments, and being asked to stop.
namespace orivex::platform {

// The program's arguments as UTF-8, argv[0] first. Linux hands them over as they are; Windows hands
// main() its arguments in the ANSI code page, so they are read again from the UTF-16 command line.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Asked to stop: SIGINT or SIGTERM on Linux; Ctrl+C, Ctrl+Break, the console closing, log-off or
// shut-down on Windows. Prepare once, before the work that must be stopped starts, then wait.
class StopRequest {
 public:
  // False with the system's message when the handlers cannot be installed.
  static bool prepare(std::string& error);
  // Blocks until the program is asked to stop (returns at once if it already was).
  static void wait();
};

}  // namespace orivex::platform
