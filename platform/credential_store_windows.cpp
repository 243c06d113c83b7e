/*
 * Keeps secrets as generic credentials in the Windows Credential Manager. Each call checks the
 * names, joins them into one escaped target name and makes a single synchronous system call, whose
 * error code storeFailure turns into text. Reading or deleting an entry that does not exist counts
 * as success.
 */
#include "platform/credential_store.h"

#include <windows.h>
#include <wincred.h>

#include <algorithm>
#include <string>

#include "platform/windows_text.h"

namespace orivex::platform {

namespace {

// "/" separates service and account in the target name; "%" and "/" inside either are escaped so
// that no two (service, account) pairs share a target.
std::string escapePart(std::string_view part) {
  // Without escaping, ("a/b", "c") and ("a", "b/c") would both give "a/b/c"; now they give
  // "a%2Fb/c" and "a/b%2Fc". The percent sign needs it too, or a literal "a%2Fb" would collide
  // with "a/b".
  std::string escaped;
  for (char c : part) {
    if (c == '%') escaped += "%25";
    else if (c == '/') escaped += "%2F";
    else escaped += c;
  }
  return escaped;
}

std::wstring targetName(std::string_view service, std::string_view account) {
  return widen("com.orivexstudio.studio/" + escapePart(service) + "/" + escapePart(account));
}

CredentialOutcome storeFailure(DWORD error) {
  return CredentialOutcome::failure("Credential store error: " + windowsErrorMessage(error));
}

CredentialOutcome checkNames(std::string_view service, std::string_view account) {
  if (service.empty()) return CredentialOutcome::failure("Credential service name is empty");
  if (account.empty()) return CredentialOutcome::failure("Credential account name is empty");
  return CredentialOutcome::success();
}

}  // namespace

// The Credential Manager answers in-process and cannot stall like a session-bus service, so the
// timeout has nothing to bound here.
CredentialOutcome readCredential(std::string_view service, std::string_view account, std::chrono::milliseconds) {
  if (CredentialOutcome names = checkNames(service, account); !names.ok) return names;
  PCREDENTIALW credential = nullptr;
  if (!CredReadW(targetName(service, account).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
    // Read at once, before another system call can replace the code.
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_FOUND) return CredentialOutcome::success();
    return storeFailure(error);
  }
  // The blob carries a length and no terminating NUL, so the size is passed. The system's buffer
  // is then wiped before it is freed.
  std::string secret(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
  SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
  CredFree(credential);
  return CredentialOutcome::success(std::move(secret));
}

CredentialOutcome writeCredential(std::string_view service, std::string_view account, std::string_view secret,
                                  std::chrono::milliseconds) {
  if (CredentialOutcome names = checkNames(service, account); !names.ok) return names;
  if (secret.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE) {
    return CredentialOutcome::failure("Credential store error: the secret is longer than " +
                                      std::to_string(CRED_MAX_CREDENTIAL_BLOB_SIZE) + " bytes");
  }
  // The structure takes non-const pointers into these strings, so they are named variables that
  // live until CredWriteW returns.
  std::wstring target = targetName(service, account);
  std::wstring user = widen(account);
  std::wstring comment = widen("Orivex Studio: " + std::string(service));
  std::string blob(secret);
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.UserName = user.data();
  credential.Comment = comment.data();
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  // The entry outlasts this logon session and is seen in the same user's later sessions on this
  // computer.
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  const bool stored = CredWriteW(&credential, 0);
  // Saved before any further call can change it; it only has meaning when the write failed.
  const DWORD error = GetLastError();
  // Do not keep a copy of the secret in freed memory longer than needed.
  std::fill(blob.begin(), blob.end(), '\0');
  if (!stored) return storeFailure(error);
  return CredentialOutcome::success();
}

CredentialOutcome deleteCredential(std::string_view service, std::string_view account, std::chrono::milliseconds) {
  if (CredentialOutcome names = checkNames(service, account); !names.ok) return names;
  // An entry that is not there is already in the wanted state, so that code is not reported as a
  // failure.
  if (!CredDeleteW(targetName(service, account).c_str(), CRED_TYPE_GENERIC, 0) && GetLastError() != ERROR_NOT_FOUND) {
    return storeFailure(GetLastError());
  }
  return CredentialOutcome::success();
}

}  // namespace orivex::platform
