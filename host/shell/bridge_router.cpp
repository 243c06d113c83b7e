/*
 * Turns one JSON message text from the page into a call on a registered service handler, and the
 * handler's answer into a reply. The router checks the message in stages (shape, caller key,
 * service and operation, arguments) and answers a refusal itself; otherwise it passes the reply
 * function on. The window, dialog, process and command handlers work on the calling thread, while
 * the updater and credential handlers start threads and post the finished reply to the main
 * thread's queue. What such a thread needs sits in shared state or is captured by value, because
 * the call that started it has returned by then.
 */
#include "host/shell/bridge_router.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "core/command_records.h"
#include "platform/credential_store.h"
#include "platform/process.h"

namespace orivex::shell {

namespace {

// Reads an optional string argument; a value of another type is a fault.
bool readString(const Json& args, const char* key, std::string& out, std::string& fault, bool required) {
  // A missing key and an explicit null are treated alike. When the argument is optional, both
  // return true and leave `out` as it was, so a caller's default survives.
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) {
    if (required) fault = std::string("Missing argument '") + key + "'";
    return !required;
  }
  // The type check covers optional arguments too: leaving one out is accepted, but sending a
  // number in its place is a fault.
  if (!it->is_string()) {
    fault = std::string("Argument '") + key + "' must be a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// The operation name comes from the message, so it is made valid UTF-8 before it joins a text for
// the page; callers pass the service name as a literal.
void unknownOperation(const std::string& service, const std::string& op, const ReplyFn& reply) {
  reply(BridgeReply::failure("Unknown operation: " + service + "." + toValidUtf8(op)));
}

// Compares without stopping at the first difference, so the time taken tells nothing about the key.
bool sameKey(std::string_view given, std::string_view expected) {
  // An empty expected key matches nothing, not even an empty given one. The equal sizes also keep
  // the index below within both texts.
  if (expected.empty() || given.size() != expected.size()) return false;
  unsigned char difference = 0;
  // Equal bytes XOR to 0 and OR keeps every bit once set: 'a' (0x61) against 'b' (0x62) gives 3,
  // and no later equal byte can bring that back to 0.
  for (std::size_t i = 0; i < given.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return difference == 0;
}

// Runs jobs one after another, in the order they were queued, on a thread of its own that ends when
// the queue is empty.
class SerialWorker {
 public:
  // Starts a thread only when none is draining the queue. The job is queued and `running` is read
  // under one lock, so a job is either seen by the thread at work or gets a new one.
  void post(std::function<void()> job) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->jobs.push_back(std::move(job));
    if (state_->running) return;
    state_->running = true;
    // The detached thread holds its own reference to the state, so the queue outlives this worker
    // object while jobs remain.
    std::thread([state = state_] { drain(*state); }).detach();
  }

 private:
  struct State {
    std::mutex lock;
    std::deque<std::function<void()>> jobs;
    bool running = false;
  };

  static void drain(State& state) {
    while (true) {
      std::function<void()> job;
      {
        std::lock_guard<std::mutex> guard(state.lock);
        // The empty queue is noticed and `running` cleared under the same lock that post() takes.
        // If the lock were released in between, a job posted there would wait with no thread to
        // run it.
        if (state.jobs.empty()) {
          state.running = false;
          return;
        }
        job = std::move(state.jobs.front());
        state.jobs.pop_front();
      }
      // Runs outside the lock, so post() does not wait for a slow job. `job` is local to the pass,
      // which frees its captures before the next one is fetched.
      job();
    }
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

// Builds the key from eight random values, taking the low 16 bits of each as four digits.
std::string newCallerKey() {
  std::random_device random;
  std::string key;
  for (int i = 0; i < 8; ++i) {
    unsigned value = random();
    // Takes the lowest four bits first, so a value ending in 0x1a2b adds "b2a1". The order does
    // not matter for a random text.
    for (int nibble = 0; nibble < 4; ++nibble) key += "0123456789abcdef"[(value >> (nibble * 4)) & 15];
  }
  return key;
}

// Writes either "result" or "error", chosen by `ok`; the other field is left out of the text even
// if it is set.
std::string BridgeReply::encode() const {
  Json out = Json::object();
  out["ok"] = ok;
  if (ok) {
    out["result"] = result;
  } else {
    out["error"] = toValidUtf8(error);
  }
  // Compact output. The replace handler swaps invalid UTF-8 inside a result for the replacement
  // character, where the default handler would throw.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void BridgeRouter::registerService(std::string name, ServiceHandler handler) {
  // Registering a name again replaces its handler but keeps its first place in the order, so
  // serviceNames() holds no duplicates. This must come before the next line, which moves `name`
  // away.
  if (services_.find(name) == services_.end()) order_.push_back(name);
  services_[std::move(name)] = std::move(handler);
}

void BridgeRouter::registerCommands(CommandTable table) {
  commands_ = std::move(table);
  // The handler keeps a pointer to the table stored in this router, so it is valid only as long as
  // the router stays alive and at the same address.
  const CommandTable* commands = &*commands_;
  registerService("command", [commands](const std::string& op, const Json& args, ReplyFn reply) {
    CommandOutcome outcome = commands->invoke(op, args);
    reply(outcome.ok() ? BridgeReply::success(std::move(outcome.result)) : BridgeReply::failure(outcome.errorText));
  });
}

// Each stage answers and returns on the first failure, so a handler sees only a message with the
// right key, a text operation and an object as arguments.
void BridgeRouter::handle(std::string_view message, ReplyFn reply) const {
  // With exceptions turned off, a parse error yields a discarded value, which is answered like any
  // other malformed call.
  Json parsed = Json::parse(message, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    reply(BridgeReply::failure("The host received a malformed call"));
    return;
  }
  auto key = parsed.find("key");
  // Checked before the service and operation are looked at, so a caller without the key gets the
  // same refusal whatever else the message holds.
  if (key == parsed.end() || !key->is_string() || !sameKey(key->get<std::string>(), callerKey_)) {
    reply(BridgeReply::failure(std::string(kRefusedCaller)));
    return;
  }
  auto service = parsed.find("service");
  auto op = parsed.find("op");
  if (service == parsed.end() || !service->is_string() || op == parsed.end() || !op->is_string()) {
    reply(BridgeReply::failure("The host received a malformed call"));
    return;
  }
  // A missing "args" becomes an empty object here. An explicit null is a present value and comes
  // through as null, which the next line turns into an empty object as well.
  Json args = parsed.value("args", Json::object());
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) {
    reply(BridgeReply::failure("The arguments of " + toValidUtf8(op->get<std::string>()) + " must be an object"));
    return;
  }
  auto handler = services_.find(service->get<std::string>());
  if (handler == services_.end()) {
    reply(BridgeReply::failure("Unknown host service: " + toValidUtf8(service->get<std::string>())));
    return;
  }
  try {
    handler->second(op->get<std::string>(), args, std::move(reply));
  } catch (const std::exception& error) {
    // A service must never take the window down.
    reply(BridgeReply::failure(error.what()));
  }
}

// Keeps the settings, the last offer and a busy flag in state shared by the handler and its worker
// threads. An installation needs an earlier check that offered something.
ServiceHandler updaterService(update::UpdateSettings settings, MainThreadQueue mainThread) {
  struct State {
    update::UpdateSettings settings;
    std::mutex lock;
    std::optional<update::AvailableUpdate> pending;  // the update the last check offered
    bool busy = false;
  };
  auto state = std::make_shared<State>();
  state->settings = std::move(settings);
  // Network work runs on its own thread; the reply is delivered on the main thread.
  return [state, mainThread](const std::string& op, const Json&, ReplyFn reply) {
    if (op != "check" && op != "downloadAndInstall") {
      unknownOperation("updater", op, reply);
      return;
    }
    {
      // The flag is tested and set under one lock, so two calls cannot both pass and start a
      // thread. Refusals are answered at once, on the calling thread.
      std::lock_guard<std::mutex> guard(state->lock);
      if (state->busy) {
        reply(BridgeReply::failure("An update check or installation is already running"));
        return;
      }
      if (op == "downloadAndInstall" && !state->pending) {
        reply(BridgeReply::failure("No update is available to install"));
        return;
      }
      state->busy = true;
    }
    // `op` is copied and `reply` moved in, since both belong to a call that ends before the thread
    // does. The lambda is mutable so that it can move the reply on.
    std::thread([state, op, reply = std::move(reply), mainThread]() mutable {
      BridgeReply answer;
      if (op == "check") {
        auto checked = update::checkForUpdate(state->settings);
        // Locked only after the network work, so a second call made meanwhile gets its "already
        // running" answer without waiting.
        std::lock_guard<std::mutex> guard(state->lock);
        if (!checked) {
          answer = BridgeReply::failure(checked.error());
        } else {
          // A successful check that finds nothing clears an earlier offer; a failed check leaves
          // it in place. The page gets the offer as JSON, or null.
          state->pending = checked.value();
          answer = BridgeReply::success(state->pending ? state->pending->toJson() : Json(nullptr));
        }
      } else {
        update::AvailableUpdate pending;
        {
          std::lock_guard<std::mutex> guard(state->lock);
          // The offer is present, as the handler checked before setting `busy`, and `busy` keeps
          // another check from changing it. Working on a copy lets the installation run without
          // the lock.
          pending = *state->pending;
        }
        Outcome installed = update::installUpdate(state->settings, pending);
        answer = installed ? BridgeReply::success() : BridgeReply::failure(installed.error());
      }
      {
        std::lock_guard<std::mutex> guard(state->lock);
        // Cleared before the reply is posted, so the page can start the installation straight from
        // the reply to its check.
        state->busy = false;
      }
      mainThread([reply = std::move(reply), answer = std::move(answer)]() { reply(answer); });
    }).detach();
  };
}

// Keeps a reference to the window, which must outlive the handler; the arguments are copied for
// use at a later restart.
ServiceHandler processService(ShellWindow& window, std::vector<std::string> arguments, std::function<void()> beforeRestart) {
  return [&window, arguments, beforeRestart](const std::string& op, const Json& args, ReplyFn reply) {
    if (op == "exit") {
      auto code = args.find("code");
      // A missing code, or one that is not an integer, such as "3" or 3.5, gives exit code 0.
      int exitCode = code != args.end() && code->is_number_integer() ? code->get<int>() : 0;
      // The reply goes out first, because exitProcess() ends the event loop.
      reply(BridgeReply::success());
      window.exitProcess(exitCode);
    } else if (op == "restart") {
      if (beforeRestart) beforeRestart();
      std::string failure = platform::restartProcess(platform::currentExecutablePath(), arguments);
      // Reached only when restartProcess() returns, which means the program was not replaced. A
      // successful restart therefore sends no reply.
      reply(BridgeReply::failure("Could not restart Orivex Studio: " + failure));
    } else {
      unknownOperation("process", op, reply);
    }
  };
}

ServiceHandler dialogService(ShellWindow& window) {
  return [&window](const std::string& op, const Json& args, ReplyFn reply) {
    if (op != "openFile" && op != "openFolder") {
      unknownOperation("dialog", op, reply);
      return;
    }
    FileDialogRequest request;
    request.folder = op == "openFolder";
    // `args` is an object by the time the router calls a handler, which value() needs. Missing
    // options become an empty object, and readDialogOptions() takes null the same way.
    if (std::string fault = readDialogOptions(args.value("options", Json::object()), request); !fault.empty()) {
      reply(BridgeReply::failure(fault));
      return;
    }
    // The reply is kept until the window reports the choice, which may be after this handler has
    // returned. Only the first path is passed on, and an empty list, meaning cancelled, becomes
    // null.
    window.openFileDialog(request, [reply](std::vector<std::string> paths) {
      reply(BridgeReply::success(paths.empty() ? Json(nullptr) : Json(toValidUtf8(paths.front()))));
    });
  };
}

// Fills the request as it reads, so after a refusal it may hold part of the options; the caller
// drops it then.
std::string readDialogOptions(const Json& given, FileDialogRequest& request) {
  const Json options = given.is_null() ? Json::object() : given;
  std::string fault;
  if (!options.is_object() || !readString(options, "title", request.title, fault, false)) {
    // `fault` is still empty when the options were no object, since readString() was not reached;
    // otherwise it names the bad title.
    return fault.empty() ? "The dialog options must be an object" : fault;
  }
  if (auto filters = options.find("filters"); filters != options.end() && !filters->is_null()) {
    if (!filters->is_array()) return "The dialog filters must be a list";
    for (const Json& item : *filters) {
      FileFilter filter;
      // The order matters: "extensions" must be known to exist before it is indexed, because
      // operator[] on a const JSON object requires the key. The fault text of the name is replaced
      // by the general one below.
      if (!item.is_object() || !readString(item, "name", filter.name, fault, true) || !item.contains("extensions") ||
          !item["extensions"].is_array()) {
        return "Each dialog filter needs a name and a list of extensions";
      }
      for (const Json& extension : item["extensions"]) {
        if (!extension.is_string()) return "Dialog filter extensions must be strings";
        filter.extensions.push_back(extension.get<std::string>());
      }
      request.filters.push_back(std::move(filter));
    }
  }
  return {};
}

ServiceHandler windowService(ShellWindow& window) {
  return [&window](const std::string& op, const Json& args, ReplyFn reply) {
    std::string fault;
    if (op == "setTitle") {
      std::string title;
      if (!readString(args, "title", title, fault, true)) {
        reply(BridgeReply::failure(fault));
        return;
      }
      window.setTitle(title);
      reply(BridgeReply::success());
    } else if (op == "close") {
      // Answers before closing, so the reply is handed over while the window is still there.
      reply(BridgeReply::success());
      window.closeWindow();
    } else if (op == "holdClose") {
      auto hold = args.find("hold");
      // Anything but a true boolean releases the hold, including a missing value, so closing the
      // window then no longer depends on the page.
      window.holdCloseRequests(hold != args.end() && hold->is_boolean() && hold->get<bool>());
      reply(BridgeReply::success());
    } else {
      unknownOperation("window", op, reply);
    }
  };
}

// The handler checks its arguments on the calling thread and queues the store access on the shared
// worker. A refused call thus gets its answer without waiting for the store.
ServiceHandler credentialService(MainThreadQueue mainThread) {
  // One call at a time, in the order the page made them: a read after a write sees what was written.
  auto worker = std::make_shared<SerialWorker>();
  return [worker, mainThread](const std::string& op, const Json& args, ReplyFn reply) {
    if (op != "get" && op != "set" && op != "delete") {
      unknownOperation("credentials", op, reply);
      return;
    }
    std::string service, account, secret, fault;
    if (!readString(args, "service", service, fault, true) || !readString(args, "account", account, fault, true) ||
        (op == "set" && !readString(args, "secret", secret, fault, true))) {
      reply(BridgeReply::failure(fault));
      return;
    }
    // Everything is captured by value because the job may run long after the call returned. It is
    // mutable so that it can overwrite its copy of the secret and move the reply out.
    worker->post([op, service, account, secret, reply = std::move(reply), mainThread]() mutable {
      platform::CredentialOutcome outcome = op == "get"   ? platform::readCredential(service, account)
                                            : op == "set" ? platform::writeCredential(service, account, secret)
                                                          : platform::deleteCredential(service, account);
      std::fill(secret.begin(), secret.end(), '\0');
      // A secret that does not exist is a success with null, so the page can tell it from a store
      // that failed. Writing and deleting answer with no result.
      BridgeReply answer = !outcome.ok     ? BridgeReply::failure(outcome.error)
                           : op == "get"   ? BridgeReply::success(outcome.secret ? Json(*outcome.secret) : Json(nullptr))
                                           : BridgeReply::success();
      mainThread([reply = std::move(reply), answer = std::move(answer)]() { reply(answer); });
    });
  };
}

}  // namespace orivex::shell
