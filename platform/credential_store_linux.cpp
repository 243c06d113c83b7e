#include "platform/credential_store.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <string>

namespace orivex::platform {

namespace {

// One schema for every secret of the application; entries are told apart by service and account.
const SecretSchema* credentialSchema() {
  static const SecretSchema schema = {
      "com.orivexstudio.studio.Credential",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// A failure of the store: the system's own message, prefixed so the user knows what failed. A
// missing session bus or Secret Service shows up here as D-Bus or I/O errors.
CredentialOutcome storeFailure(GError* error) {
  std::string message = error != nullptr && error->message != nullptr ? error->message : "unknown error";
  bool unavailable = error != nullptr && (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                                          error->domain == SECRET_ERROR);
  if (error != nullptr) g_error_free(error);
  if (unavailable) {
    return CredentialOutcome::failure(
        "The system credential store is not available (is a keyring such as GNOME Keyring running and "
        "unlocked?): " + message);
  }
  return CredentialOutcome::failure("Credential store error: " + message);
}

CredentialOutcome checkNames(std::string_view service, std::string_view account) {
  if (service.empty()) return CredentialOutcome::failure("Credential service name is empty");
  if (account.empty()) return CredentialOutcome::failure("Credential account name is empty");
  return CredentialOutcome::success();
}

}  // namespace

CredentialOutcome readCredential(std::string_view service, std::string_view account) {
  if (CredentialOutcome names = checkNames(service, account); !names.ok) return names;
  std::string serviceText(service), accountText(account);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(credentialSchema(), nullptr, &error, "service", serviceText.c_str(),
                                              "account", accountText.c_str(), nullptr);
  if (error != nullptr) return storeFailure(error);
  if (secret == nullptr) return CredentialOutcome::success();
  std::string value(secret);
  secret_password_free(secret);
  return CredentialOutcome::success(std::move(value));
}

CredentialOutcome writeCredential(std::string_view service, std::string_view account, std::string_view secret) {
  if (CredentialOutcome names = checkNames(service, account); !names.ok) return names;
  std::string serviceText(service), accountText(account), secretText(secret);
  std::string label = "Orivex Studio: " + serviceText + " (" + accountText + ")";
  GError* error = nullptr;
  gboolean stored = secret_password_store_sync(credentialSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                               secretText.c_str(), nullptr, &error, "service", serviceText.c_str(),
                                               "account", accountText.c_str(), nullptr);
  // Do not keep a copy of the secret in freed memory longer than needed.
  std::fill(secretText.begin(), secretText.end(), '\0');
  if (error != nullptr || !stored) return storeFailure(error);
  return CredentialOutcome::success();
}

CredentialOutcome deleteCredential(std::string_view service, std::string_view account) {
  if (CredentialOutcome names = checkNames(service, account); !names.ok) return names;
  std::string serviceText(service), accountText(account);
  GError* error = nullptr;
  secret_password_clear_sync(credentialSchema(), nullptr, &error, "service", serviceText.c_str(), "account",
                             accountText.c_str(), nullptr);
  if (error != nullptr) return storeFailure(error);
  return CredentialOutcome::success();
}

}  // namespace orivex::platform
