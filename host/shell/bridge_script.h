#pragma once

#include <string>
#include <string_view>

namespace orivex::shell {

// Name of the script message channel (window.webkit.messageHandlers.<name>).
inline constexpr std::string_view kBridgeChannel = "orivex";
// Event the shell dispatches on the page's window when the user asks to close it while the page holds
// close requests (see window.onCloseRequested in editor/host/bridge.ts).
inline constexpr std::string_view kCloseRequestedEvent = "orivex-close-requested";

// The script injected at document start of the top frame that defines window.orivexHost
// (editor/host/bridge.ts). It does so only in a document of the application's own origin (not in
// about:, blob: or data: documents), and signs each call with the caller key (hexadecimal digits), which
// no other frame or document ever sees.
std::string bridgeScript(std::string_view callerKey);

}  // namespace orivex::shell
