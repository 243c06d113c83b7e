/*
 * Keeps secrets in the Secret Service, turning libsecret's asynchronous calls into blocking ones
 * with a time limit. Each public call checks the names, copies them into NUL-terminated strings
 * and gives runWithTimeout a lambda that starts the request. That function runs a private main
 * loop until libsecret has answered or reported its cancellation. The matching finish function
 * then yields the result or a GError, which becomes the timeout text or the message from
 * storeFailure. Apart from the constant schema, no state here is shared between calls.
 */
#include "platform/credential_store.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <string>

namespace orivex::platform {

namespace {

// One schema for every secret of the application; entries are told apart by service and account.
const SecretSchema* credentialSchema() {
  // Static, so the returned pointer stays valid. Lookups match the schema name as well as the
  // attributes, so a changed name would no longer find entries stored earlier. The null entry ends
  // the attribute list.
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
  // Takes ownership of the error, which may be null. The message is copied and the domain tested
  // before the error is freed, since both live inside it.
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

CredentialOutcome timedOut(std::chrono::milliseconds timeout) {
  // Rounds up to whole seconds and names at least one: 300 ms gives 1299 / 1000 = 1, 2500 ms gives
  // 3499 / 1000 = 3, and 0 ms is raised to 1.
  const auto seconds = std::max<long long>(1, (timeout.count() + 999) / 1000);
  return CredentialOutcome::failure("The system credential store did not answer within " + std::to_string(seconds) +
                                    (seconds == 1 ? " second" : " seconds"));
}

CredentialOutcome checkNames(std::string_view service, std::string_view account) {
  if (service.empty()) return CredentialOutcome::failure("Credential service name is empty");
  if (account.empty()) return CredentialOutcome::failure("Credential account name is empty");
  return CredentialOutcome::success();
}

// The end of one asynchronous libsecret call: its result, and whether the clock cancelled it.
struct PendingCall {
  // Holds a reference that the caller releases after the finish function has used it. Null means
  // the call has not completed yet, which is what the loop in runWithTimeout tests.
  GAsyncResult* result = nullptr;
  bool timedOut = false;
};

// Runs one asynchronous libsecret call to its end on a main context private to the calling thread,
// cancelling it when `timeout` passes. `start` begins the call with the cancellable, the completion
// callback and its data.
template <typename Start>
PendingCall runWithTimeout(Start start, std::chrono::milliseconds timeout) {
  // GLib delivers an asynchronous result to the context that was the thread's default when the
  // call began. Pushing a private one before the start lets the loop below receive it without any
  // other main loop running, and keeps unrelated events out.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GCancellable* cancellable = g_cancellable_new();
  PendingCall call;
  // The result is only lent for the duration of the callback, so it is referenced to survive until
  // the finish function. The plus sign turns the lambda into the plain function pointer that C
  // expects.
  start(cancellable, +[](GObject*, GAsyncResult* result, gpointer data) {
    static_cast<PendingCall*>(data)->result = G_ASYNC_RESULT(g_object_ref(result));
  }, &call);

  struct Clock {
    GCancellable* cancellable;
    PendingCall* call;
  } clock{cancellable, &call};
  GSource* timer = g_timeout_source_new(static_cast<guint>(timeout.count()));
  g_source_set_callback(
      timer,
      +[](gpointer data) -> gboolean {
        auto* clock = static_cast<Clock*>(data);
        // Cancelling does not end the wait by itself: libsecret still completes the call with an
        // error, and only that callback lets the loop stop. The flag tells this cancellation apart
        // from other failures.
        clock->call->timedOut = true;
        g_cancellable_cancel(clock->cancellable);
        return G_SOURCE_REMOVE;
      },
      &clock, nullptr);
  g_source_attach(timer, context);
  while (call.result == nullptr) g_main_context_iteration(context, TRUE);
  // The timer's data lies on this stack frame. Destroying the timer here also keeps it from firing
  // during the clean-up loop below when the answer came early.
  g_source_destroy(timer);
  g_source_unref(timer);
  g_object_unref(cancellable);
  // Let the library finish its own clean-up on this context before it goes.
  while (g_main_context_pending(context)) g_main_context_iteration(context, FALSE);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return call;
}

}  // namespace

CredentialOutcome readCredential(std::string_view service, std::string_view account,
                                 std::chrono::milliseconds timeout) {
  if (CredentialOutcome names = checkNames(service, account); !names.ok) return names;
  // A string_view need not end in NUL, and the C call needs that. The copies outlive the request
  // because runWithTimeout returns only after it has completed.
  std::string serviceText(service), accountText(account);
  PendingCall call = runWithTimeout(
      [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
        secret_password_lookup(credentialSchema(), cancellable, done, data, "service", serviceText.c_str(), "account",
                               accountText.c_str(), nullptr);
      },
      timeout);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_finish(call.result, &error);
  g_object_unref(call.result);
  // A null secret is also the result when nothing is stored, so only the error marks a failure.
  // The flag is looked at only together with an error: an answer that arrived just as the time ran
  // out still counts.
  if (error != nullptr) {
    if (call.timedOut) {
      g_error_free(error);
      return timedOut(timeout);
    }
    return storeFailure(error);
  }
  if (secret == nullptr) return CredentialOutcome::success();
  std::string value(secret);
  // The value has been copied, and libsecret's own function clears its buffer before freeing it.
  secret_password_free(secret);
  return CredentialOutcome::success(std::move(value));
}

CredentialOutcome writeCredential(std::string_view service, std::string_view account, std::string_view secret,
                                  std::chrono::milliseconds timeout) {
  if (CredentialOutcome names = checkNames(service, account); !names.ok) return names;
  std::string serviceText(service), accountText(account), secretText(secret);
  // The label is what a keyring program shows to the user; lookups go by the two attributes and
  // not by this text.
  std::string label = "Orivex Studio: " + serviceText + " (" + accountText + ")";
  PendingCall call = runWithTimeout(
      [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
        secret_password_store(credentialSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secretText.c_str(),
                              cancellable, done, data, "service", serviceText.c_str(), "account",
                              accountText.c_str(), nullptr);
      },
      timeout);
  // Do not keep a copy of the secret in freed memory longer than needed.
  std::fill(secretText.begin(), secretText.end(), '\0');
  GError* error = nullptr;
  gboolean stored = secret_password_store_finish(call.result, &error);
  g_object_unref(call.result);
  if (error != nullptr && call.timedOut) {
    g_error_free(error);
    return timedOut(timeout);
  }
  // The store may report false without an error; storeFailure then gets null and says "unknown
  // error".
  if (error != nullptr || !stored) return storeFailure(error);
  return CredentialOutcome::success();
}

CredentialOutcome deleteCredential(std::string_view service, std::string_view account,
                                   std::chrono::milliseconds timeout) {
  if (CredentialOutcome names = checkNames(service, account); !names.ok) return names;
  std::string serviceText(service), accountText(account);
  PendingCall call = runWithTimeout(
      [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
        secret_password_clear(credentialSchema(), cancellable, done, data, "service", serviceText.c_str(), "account",
                              accountText.c_str(), nullptr);
      },
      timeout);
  GError* error = nullptr;
  // The returned flag is ignored on purpose: false without an error means that no entry matched,
  // and deleting an absent entry succeeds.
  secret_password_clear_finish(call.result, &error);
  g_object_unref(call.result);
  if (error != nullptr && call.timedOut) {
    g_error_free(error);
    return timedOut(timeout);
  }
  if (error != nullptr) return storeFailure(error);
  return CredentialOutcome::success();
}

}  // namespace orivex::platform
