#pragma once

#include <string_view>

namespace orivex::shell {

// Name of the script message channel (window.webkit.messageHandlers.<name>).
inline constexpr std::string_view kBridgeChannel = "orivex";
// Event the shell dispatches on the page's window when the user asks to close it while the page holds
// close requests (see window.onCloseRequested in editor/host/bridge.ts).
inline constexpr std::string_view kCloseRequestedEvent = "orivex-close-requested";

// The script injected at document start that defines window.orivexHost (editor/host/bridge.ts).
std::string_view bridgeScript();

}  // namespace orivex::shell
