#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// The per-user credential store of the operating system (Linux: the Secret Service through libsecret;
// Windows: the Credential Manager). Secrets are kept only there: when no store is available the calls
// fail with a clear text and nothing is written anywhere else.
namespace orivex::platform {

struct CredentialOutcome {
  bool ok = false;
  std::optional<std::string> secret;  // read: the stored secret, or none when nothing is stored
  std::string error;                  // set when !ok; never contains the secret

  static CredentialOutcome success(std::optional<std::string> secret = std::nullopt) {
    return {true, std::move(secret), {}};
  }
  static CredentialOutcome failure(std::string error) { return {false, std::nullopt, std::move(error)}; }
};

// Each call blocks its thread until the store answers, for at most `timeout`: a stalled store then fails
// the call with "The system credential store did not answer within N seconds". Never call these on the
// window's thread.
inline constexpr std::chrono::milliseconds kCredentialTimeout{4000};

// Reads the secret stored for (service, account); none when there is no such entry.
CredentialOutcome readCredential(std::string_view service, std::string_view account,
                                 std::chrono::milliseconds timeout = kCredentialTimeout);
// Stores (or replaces) the secret for (service, account).
CredentialOutcome writeCredential(std::string_view service, std::string_view account, std::string_view secret,
                                  std::chrono::milliseconds timeout = kCredentialTimeout);
// Removes the entry for (service, account); removing an absent entry succeeds.
CredentialOutcome deleteCredential(std::string_view service, std::string_view account,
                                   std::chrono::milliseconds timeout = kCredentialTimeout);

}  // namespace orivex::platform
