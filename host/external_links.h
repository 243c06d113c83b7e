#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/command_error.h"

// Opening addresses outside the application, in the user's default browser or
// mail program, for a short allow-list of addresses only.
namespace orivex {

// Tested in order on the text exactly as received: the local preview server
// ("http://127.0.0.1:" + port digits + only letters, digits and "/#=._-"),
// then the tours service, the web site (bare and www host), the click-to-chat
// service and the support mail address, each under the general rule (at most
// 2047 bytes; no white space, control characters or " < > \ ^ ` { | }). The
// support mail's query holds only "subject=" and "body=" fields joined by "&".
bool isAllowedExternalAddress(std::string_view address);

// Hands the launcher an allowed address. Failure: Filesystem "That address
// can't be opened from here" (nothing started), or the launcher's message.
using UrlLauncher = std::function<Status(const std::string& url)>;
Status openInBrowser(const std::string& url, const UrlLauncher& launch);

inline constexpr std::string_view kAddressRefused = "That address can't be opened from here";

}  // namespace orivex
