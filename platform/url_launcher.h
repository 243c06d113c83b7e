#pragma once

#include <optional>
#include <string>

// Starting the system's default handler for an address (browser, mail program).
namespace orivex::platform {

// Starts the default handler for `url` without a shell (Linux: xdg-open with
// the address as its one argument, in a session of its own, leaving no zombie
// behind; its exit status is awaited for a moment, so a handler that fails, for
// example with no browser to open, is reported; Windows: rundll32
// url.dll,FileProtocolHandler, not awaited). Answers nothing when the handler
// was started (and did not fail), else the system's message.
// The caller decides which addresses may be opened.
std::optional<std::string> launchUrl(const std::string& url);

}  // namespace orivex::platform
