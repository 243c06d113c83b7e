#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_table.h"
#include "core/json.h"
#include "host/update/update_installer.h"

// The native end of the page bridge. The page's window.orivexHost sends one JSON message per call,
//   {"key": <the caller key>, "service": "command" | "dialog" | "process" | "window" | "credentials" |
//    "updater", "op": <command name or operation>, "args": {…}}
// and gets one reply, {"ok": true, "result": …} or {"ok": false, "error": "<display text>"}; the page
// resolves with the result or rejects with the plain error text. The caller key is a random text only
// the bridge script of the application's own main frame holds: a message without it comes from
// another frame or document and is refused.
namespace orivex::shell {

struct BridgeReply {
  bool ok = true;
  Json result;
  std::string error;

  static BridgeReply success(Json result = nullptr) { return {true, std::move(result), {}}; }
  static BridgeReply failure(std::string error) { return {false, nullptr, std::move(error)}; }
  std::string encode() const;
};

using ReplyFn = std::function<void(BridgeReply)>;
using ServiceHandler = std::function<void(const std::string& op, const Json& args, ReplyFn reply)>;
// Queues work for the main thread. Callable from any thread, also after the window has gone.
using MainThreadQueue = std::function<void(std::function<void()>)>;

inline constexpr std::string_view kRefusedCaller = "The host refused a call from outside the studio";

// A new random caller key (32 hexadecimal digits).
std::string newCallerKey();

class BridgeRouter {
 public:
  // Only messages carrying this key are handled (empty: none are).
  explicit BridgeRouter(std::string callerKey) : callerKey_(std::move(callerKey)) {}
  const std::string& callerKey() const { return callerKey_; }

  void registerService(std::string name, ServiceHandler handler);
  // Routes the service "command" to the table: op = command name, args = the argument object.
  void registerCommands(CommandTable table);
  // Service names in the order they were registered.
  const std::vector<std::string>& serviceNames() const { return order_; }

  // Handles one message text from the page; `reply` is called exactly once (perhaps later).
  void handle(std::string_view message, ReplyFn reply) const;

 private:
  std::string callerKey_;
  std::map<std::string, ServiceHandler, std::less<>> services_;
  std::vector<std::string> order_;
  std::optional<CommandTable> commands_;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
  bool folder = false;
  bool multiple = false;  // several files may be chosen
  std::string title;
  std::vector<FileFilter> filters;
};

// What the platform's window shell does for the bridge services. Everything runs on the main thread.
class ShellWindow {
 public:
  virtual ~ShellWindow() = default;
  // Shows the native open dialog; `done` gets the chosen absolute paths (none when cancelled).
  virtual void openFileDialog(const FileDialogRequest& request, std::function<void(std::vector<std::string>)> done) = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual void closeWindow() = 0;
  // While held, a close request (the window's close button) goes to the page instead of closing.
  virtual void holdCloseRequests(bool hold) = 0;
  // Ends the event loop; the process exits with `code`.
  virtual void exitProcess(int code) = 0;
  // The main thread's queue, for work that ends on other threads.
  virtual MainThreadQueue mainThreadQueue() const = 0;
};

// The shell services of the bridge. The updater and the credential store work on threads of their own
// (network, a keyring that may stall) and answer through the main thread's queue.
ServiceHandler updaterService(update::UpdateSettings settings, MainThreadQueue mainThread);
// `beforeRestart` runs just before the program replaces itself (nothing of this process runs after).
ServiceHandler processService(ShellWindow& window, std::vector<std::string> arguments,
                              std::function<void()> beforeRestart = {});
ServiceHandler dialogService(ShellWindow& window);
// Reads the dialog's options ({title, filters}) into the request; answers the refusal text, or empty.
std::string readDialogOptions(const Json& options, FileDialogRequest& request);
ServiceHandler windowService(ShellWindow& window);
ServiceHandler credentialService(MainThreadQueue mainThread);

}  // namespace orivex::shell
