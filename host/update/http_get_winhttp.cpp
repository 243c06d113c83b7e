/*
 * Runs one GET through WinHTTP and hands the body to the caller's sink in chunks of up to 64 KB.
 * One session serves the whole call, while each hop splits its address with crack, opens its own
 * connection and request, and reads the status. A redirect only replaces the current address and
 * goes round the loop again; a status of 400 or more ends in failure; otherwise the body is read
 * to its end. Failure texts name the address first asked for, not the one redirected to.
 */
#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <vector>

#include "core/app_identity.h"
#include "host/update/http_get.h"
#include "platform/windows_text.h"

namespace orivex::update {

namespace {

constexpr int kMaxRedirects = 5;
constexpr int kConnectTimeoutMs = 20'000;
constexpr int kTransferTimeoutMs = 60'000;  // no byte for a minute ends the transfer

// Lets unique_ptr close WinHTTP handles on each return path; it is not called for a null handle.
struct HandleCloser {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::string systemReason(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "Could not resolve host";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "Could not connect to server";
    case ERROR_WINHTTP_TIMEOUT: return "Operation timed out";
    case ERROR_WINHTTP_SECURE_FAILURE: return "The server's certificate was not accepted";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "The connection was reset";
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "The address is not valid";
    default: return "Windows network error " + std::to_string(code);
  }
}

struct Address {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring pathAndQuery;
};

// Splits an address into copies held by `out`, since the parsed parts point into `url`, which the
// caller passes as a temporary. False for a scheme other than http or https, or for an empty host.
bool crack(const std::wstring& url, Address& out) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  // A length of -1 with a null pointer asks for a pointer into `url` and its length. The parts are
  // not null-terminated, so the copies below must use the lengths.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTPS && parts.nScheme != INTERNET_SCHEME_HTTP) return false;
  out.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  out.port = parts.nPort;
  out.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The extra info starts with its own question mark: path /feed and extra ?v=2 give /feed?v=2.
  out.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (out.pathAndQuery.empty()) out.pathAndQuery = L"/";
  return !out.host.empty();
}

bool isRedirect(DWORD status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

Outcome httpGet(const std::string& url, std::string_view protocol, DownloadSink& sink) {
  const std::string userAgent = std::string(identity::kProductName) + "/" + std::string(identity::kVersion);
  Handle session(WinHttpOpen(platform::widen(userAgent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return Outcome::failure("The network library could not start");
  // The order is resolve, connect, send, receive: 20 seconds for each of the first two, 60 for
  // each of the others.
  WinHttpSetTimeouts(session.get(), kConnectTimeoutMs, kConnectTimeoutMs, kTransferTimeoutMs, kTransferTimeoutMs);
  auto failed = [&](const std::string& reason) { return Outcome::failure("Could not download " + url + ": " + reason); };

  // Redirects are followed by hand so that each new address is checked: https only, as the first
  // address may be plain http only for the tests' loopback feed.
  std::string current = url;
  // Hop 0 is the first address and hops 1 to 5 are redirects, so at most six requests are sent. A
  // sixth redirect answer leaves the loop and fails below.
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    if (!startsWith(current, std::string(protocol) + "://")) {
      return failed(hop == 0 ? "Protocol not allowed" : "Redirected to an address that is not https");
    }
    Address address;
    if (!crack(platform::widen(current), address)) return failed("The address is not valid");
    Handle connection(WinHttpConnect(session.get(), address.host.c_str(), address.port, 0));
    if (!connection) return failed(systemReason(GetLastError()));
    // Declared after the connection, so it is closed before it when the hop ends.
    Handle request(WinHttpOpenRequest(connection.get(), L"GET", address.pathAndQuery.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      address.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return failed(systemReason(GetLastError()));
    // Must be set before sending, or WinHTTP would follow redirects itself and skip the scheme
    // check above.
    DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof(noRedirects));
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
      return failed(systemReason(GetLastError()));
    }
    DWORD status = 0, size = sizeof(status);
    WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    if (isRedirect(status)) {
      DWORD bytes = 0;
      // This call has no buffer and only learns the size in bytes; zero means there is no such
      // header.
      WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &bytes,
                          WINHTTP_NO_HEADER_INDEX);
      std::wstring location(bytes / sizeof(wchar_t) + 1, L'\0');
      if (bytes == 0 || !WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                                             location.data(), &bytes, WINHTTP_NO_HEADER_INDEX)) {
        return failed("A redirect named no address");
      }
      // After the second call `bytes` no longer counts the terminating null, so this cuts the
      // spare characters off.
      location.resize(bytes / sizeof(wchar_t));
      current = platform::narrow(location);
      // From here on the scheme check at the top of the loop accepts https only, even when the
      // first address was http.
      protocol = "https";
      continue;
    }
    if (status >= 400) return failed("The requested URL returned error: " + std::to_string(status));

    std::vector<char> buffer(64 * 1024);
    while (true) {
      DWORD read = 0;
      if (!WinHttpReadData(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read)) {
        return failed(systemReason(GetLastError()));
      }
      // A successful read of zero bytes marks the end of the body.
      if (read == 0) return success();
      if (!sink.take(buffer.data(), read)) {
        if (sink.overLimit) return Outcome::failure("The download from " + url + " is larger than allowed");
        return failed("Failure writing output to destination");
      }
    }
  }
  return failed("Maximum (5) redirects followed");
}

}  // namespace orivex::update
