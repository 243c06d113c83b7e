/*
 * Drives the router with message texts as the page would send them and checks the replies and what
 * reached a fake window. Services that answer at once go through call(), which insists on exactly
 * one reply. Those that work on a thread go through callInBackground(), which runs the posted
 * replies on the test's own thread. A hand-pumped queue stands for the main thread, so a test
 * decides when a background reply is delivered. The window is declared before the router in each
 * test because the handlers refer to it and it must be destroyed last.
 */
#include "host/shell/bridge_router.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

#include "host/shell/bridge_script.h"


namespace orivex::shell {
namespace {

// The main thread's queue as the tests see it: work posted from any thread runs when the test says so.
class MainThread {
 public:
  // The returned function refers to this object, so it must live until the last background job has
  // posted its work.
  MainThreadQueue queue() {
    return [this](std::function<void()> work) {
      std::lock_guard<std::mutex> guard(lock_);
      work_.push_back(std::move(work));
      posted_.notify_all();
    };
  }

  // Runs posted work on the test's thread until `done` holds; false when nothing more came for 30 s.
  bool runUntil(const std::function<bool()>& done) {
    // The condition is checked before each wait, so nothing is waited for once it holds, and work
    // left in the queue stays there.
    while (!done()) {
      std::unique_lock<std::mutex> guard(lock_);
      // The 30 seconds count anew for each piece of work. Work queued before the wait satisfies
      // the predicate at once, so an early notification is not lost.
      if (!posted_.wait_for(guard, std::chrono::seconds(30), [this] { return !work_.empty(); })) return false;
      std::function<void()> work = std::move(work_.front());
      work_.pop_front();
      // Unlocked before the work runs, because the work may post more to this queue, and taking
      // the same mutex twice on one thread would hang.
      guard.unlock();
      work();
    }
    return true;
  }

 private:
  std::mutex lock_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> work_;
};

// Records what the services ask of the window instead of doing it. exitProcess() and closeWindow()
// just set a field, so the test goes on and can look at it.
class FakeWindow : public ShellWindow {
 public:
  void openFileDialog(const FileDialogRequest& request, std::function<void(std::vector<std::string>)> done) override {
    lastDialog = request;
    // Answers inside the call, which lets dialog tests use call(). Without a `dialogAnswer` it
    // passes an empty list, the sign for a cancelled dialog.
    done(dialogAnswer ? std::vector<std::string>{*dialogAnswer} : std::vector<std::string>{});
  }
  void setTitle(const std::string& value) override { title = value; }
  void closeWindow() override { closed = true; }
  void holdCloseRequests(bool hold) override { holding = hold; }
  void exitProcess(int code) override { exitCode = code; }
  MainThreadQueue mainThreadQueue() const override { return mainThread->queue(); }

  // Shared ownership lets the const mainThreadQueue() hand out a queue that posts to a changeable
  // object.
  std::shared_ptr<MainThread> mainThread = std::make_shared<MainThread>();
  std::optional<FileDialogRequest> lastDialog;
  std::optional<std::string> dialogAnswer;
  std::string title;
  bool closed = false;
  bool holding = false;
  // Empty until an exit is requested, so an exit with code 0 differs from none at all.
  std::optional<int> exitCode;
};

// 32 hexadecimal digits, the same form newCallerKey() produces, but fixed so that expected texts
// can be spelled out.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// The message as the application's bridge script sends it: with the caller key.
std::string signedMessage(const std::string& message) {
  Json parsed = Json::parse(message, nullptr, false);
  // Texts that are not a JSON object cannot carry a key and go out unchanged, so the router's own
  // handling of them is what gets tested.
  if (parsed.is_discarded() || !parsed.is_object()) return message;
  // Replaces a key the message already has, so tests of wrong keys call handle() directly instead.
  parsed["key"] = kKey;
  return parsed.dump();
}

// Sends one message and returns the reply (every test service answers at once).
BridgeReply call(const BridgeRouter& router, const std::string& message) {
  std::optional<BridgeReply> answer;
  int replies = 0;
  // The callback refers to locals of this function, so the reply must come before handle()
  // returns; a later one would write to variables that are gone.
  router.handle(signedMessage(message), [&](BridgeReply reply) {
    answer = std::move(reply);
    ++replies;
  });
  // Counts the replies, since a second one would merely overwrite the first and pass unnoticed.
  EXPECT_EQ(replies, 1) << message;
  return answer.value_or(BridgeReply::failure("no reply"));
}

// Sends one message to a service that works on another thread: no reply comes while handle() runs, and
// the reply arrives through the main thread's queue.
BridgeReply callInBackground(const BridgeRouter& router, MainThread& mainThread, const std::string& message) {
  std::optional<BridgeReply> answer;
  router.handle(signedMessage(message), [&](BridgeReply reply) { answer = std::move(reply); });
  // Not a race with the worker thread: its reply only lands in the queue, and nothing runs the
  // queue before runUntil() below.
  EXPECT_FALSE(answer.has_value()) << "answered on the calling thread: " << message;
  EXPECT_TRUE(mainThread.runUntil([&] { return answer.has_value(); })) << message;
  return answer.value_or(BridgeReply::failure("no reply"));
}

// Registers the services that answer on the calling thread, plus two commands: one that returns
// its argument and one that fails. The order of registration is checked by a test of its own.
BridgeRouter routerWith(FakeWindow& window) {
  BridgeRouter router(kKey);
  router.registerService("process", processService(window, {"orivex-studio"}));
  router.registerService("dialog", dialogService(window));
  router.registerService("window", windowService(window));
  CommandTable table;
  table.add("echo", [](const ArgReader& args) -> Result<Json> { return Json{{"text", args.string("text")}}; });
  table.add("fail", [](const ArgReader&) -> Result<Json> { return CommandError::filesystem("disk full"); });
  router.registerCommands(std::move(table));
  return router;
}

TEST(BridgeRouter, RoutesCommandsAndAnswersResultsOrDisplayTexts) {
  FakeWindow window;
  BridgeRouter router = routerWith(window);

  BridgeReply ok = call(router, R"({"service":"command","op":"echo","args":{"text":"hi"}})");
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.result, (Json{{"text", "hi"}}));

  BridgeReply failed = call(router, R"({"service":"command","op":"fail","args":{}})");
  EXPECT_FALSE(failed.ok);
  // The router hands on the command's error text as it is; the prefix comes with the error kind
  // that "fail" returns.
  EXPECT_EQ(failed.error, "Filesystem error: disk full");

  BridgeReply unknown = call(router, R"({"service":"command","op":"no_such_command","args":{}})");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.error, "Unknown command: no_such_command");

  BridgeReply badArgs = call(router, R"({"service":"command","op":"echo","args":{"text":5}})");
  EXPECT_FALSE(badArgs.ok);
  // Looks only for the names of the command and the argument, so the wording around them can
  // change without breaking the test.
  EXPECT_NE(badArgs.error.find("echo"), std::string::npos) << badArgs.error;
  EXPECT_NE(badArgs.error.find("text"), std::string::npos) << badArgs.error;
}

TEST(BridgeRouter, MalformedCallsAreRefusedWithAText) {
  FakeWindow window;
  BridgeRouter router = routerWith(window);
  // Covers each way to fail before the arguments are read: no JSON, JSON that is no object, a
  // missing service, a missing operation and a service that is no text. The objects get the key
  // added, so they pass the key check and fail on shape.
  const char* messages[] = {"not json", "[]", R"({"op":"echo"})", R"({"service":"command"})",
                            R"({"service":7,"op":"echo"})"};
  for (const char* message : messages) {
    BridgeReply reply = call(router, message);
    EXPECT_FALSE(reply.ok) << message;
    EXPECT_EQ(reply.error, "The host received a malformed call") << message;
  }
  // From here the messages are well formed and fail one stage later each: arguments that are a
  // list, a service nobody registered, and an operation the service does not know.
  EXPECT_EQ(call(router, R"({"service":"command","op":"echo","args":[1]})").error,
            "The arguments of echo must be an object");
  EXPECT_EQ(call(router, R"({"service":"shell","op":"run","args":{}})").error, "Unknown host service: shell");
  EXPECT_EQ(call(router, R"({"service":"window","op":"maximize","args":{}})").error,
            "Unknown operation: window.maximize");
}

// Only the application's main frame holds the caller key: other frames and documents can post to the
// bridge's channel but not call the host.
TEST(BridgeRouter, CallsWithoutTheCallerKeyAreRefused) {
  FakeWindow window;
  BridgeRouter router = routerWith(window);
  // As long as the real key but with other digits, so the refusal must come from comparing the
  // content and not the length.
  const std::string sameLength(std::string(kKey).size(), '0');
  // The keys in turn: none, empty, right length but wrong, one digit too long (33), one too short
  // (31), null, and the right text wrapped in a list. The last shows that the type counts as well
  // as the content.
  const std::string messages[] = {
      R"({"service":"window","op":"setTitle","args":{"title":"pwned"}})",
      R"({"key":"","service":"window","op":"setTitle","args":{"title":"pwned"}})",
      R"({"key":")" + sameLength + R"(","service":"window","op":"setTitle","args":{"title":"pwned"}})",
      R"({"key":")" + std::string(kKey) + R"(0","service":"window","op":"setTitle","args":{"title":"pwned"}})",
      R"({"key":")" + std::string(kKey).substr(1) + R"(","service":"window","op":"setTitle","args":{"title":"pwned"}})",
      R"({"key":null,"service":"window","op":"setTitle","args":{"title":"pwned"}})",
      R"({"key":["0123456789abcdef0123456789abcdef"],"service":"window","op":"setTitle","args":{"title":"pwned"}})",
  };
  for (const std::string& message : messages) {
    std::optional<BridgeReply> answer;
    // Calls the router directly, because signedMessage() would put the right key in.
    router.handle(message, [&](BridgeReply reply) { answer = std::move(reply); });
    ASSERT_TRUE(answer.has_value()) << message;
    EXPECT_FALSE(answer->ok) << message;
    EXPECT_EQ(answer->error, kRefusedCaller) << message;
  }
  // The title is still empty, so the refused calls did not reach the window at all. The same
  // operation with the key then succeeds, which shows that the key made the difference.
  EXPECT_EQ(window.title, "");
  EXPECT_TRUE(call(router, R"({"service":"window","op":"setTitle","args":{"title":"Tour"}})").ok);
  EXPECT_EQ(window.title, "Tour");

  // A router without a key refuses every call.
  BridgeRouter closed("");
  // Here the given key equals the router's own, both empty, and the call must still be refused.
  closed.registerService("window", windowService(window));
  std::optional<BridgeReply> answer;
  closed.handle(R"({"key":"","service":"window","op":"setTitle","args":{"title":"x"}})",
                [&](BridgeReply reply) { answer = std::move(reply); });
  // The fallback is a success with an empty error text, so a reply that never came fails the
  // comparison too.
  EXPECT_EQ(answer.value_or(BridgeReply::success()).error, kRefusedCaller);

  const std::string fresh = newCallerKey();
  EXPECT_EQ(fresh.size(), 32u);
  EXPECT_EQ(fresh.find_first_not_of("0123456789abcdef"), std::string::npos) << fresh;
  // Two draws of 128 random bits; an equal pair is too unlikely to upset the test.
  EXPECT_NE(fresh, newCallerKey());
}

TEST(BridgeRouter, ServicesAreKeptInRegistrationOrder) {
  FakeWindow window;
  BridgeRouter router = routerWith(window);
  // Sorted by name, the list would start with "command". Its place at the end shows that the order
  // comes from registration and not from the map.
  EXPECT_EQ(router.serviceNames(), (std::vector<std::string>{"process", "dialog", "window", "command"}));
}

TEST(BridgeRouter, DialogOptionsReachTheWindowAndTheChoiceComesBack) {
  FakeWindow window;
  BridgeRouter router = routerWith(window);
  window.dialogAnswer = "/home/ana/pano.jpg";
  // The line break falls between two JSON tokens inside the raw string, where it is plain white
  // space to the parser.
  BridgeReply reply = call(router, R"({"service":"dialog","op":"openFile","args":{"options":{"title":"Import",
      "filters":[{"name":"Pictures","extensions":["jpg","png"]}]}}})");
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(reply.result, Json("/home/ana/pano.jpg"));
  ASSERT_TRUE(window.lastDialog.has_value());
  EXPECT_FALSE(window.lastDialog->folder);
  EXPECT_EQ(window.lastDialog->title, "Import");
  // Asserted rather than expected, because the next line indexes the list and must not run on an
  // empty one.
  ASSERT_EQ(window.lastDialog->filters.size(), 1u);
  EXPECT_EQ(window.lastDialog->filters[0].extensions, (std::vector<std::string>{"jpg", "png"}));

  window.dialogAnswer.reset();
  // Leaves the options out altogether, which must work like empty options. Clearing the answer
  // above makes the fake window report a cancelled dialog.
  reply = call(router, R"({"service":"dialog","op":"openFolder","args":{}})");
  ASSERT_TRUE(reply.ok);
  EXPECT_TRUE(reply.result.is_null());  // cancelled
  EXPECT_TRUE(window.lastDialog->folder);

  // The filter has a name but no extensions, so it is refused while the options are read.
  reply = call(router, R"({"service":"dialog","op":"openFile","args":{"options":{"filters":[{"name":"x"}]}}})");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, "Each dialog filter needs a name and a list of extensions");
}

TEST(BridgeRouter, WindowAndProcessServices) {
  FakeWindow window;
  BridgeRouter router = routerWith(window);
  EXPECT_TRUE(call(router, R"({"service":"window","op":"setTitle","args":{"title":"Tour - Orivex Studio"}})").ok);
  EXPECT_EQ(window.title, "Tour - Orivex Studio");
  // The title is a required argument, unlike the dialog's title, so leaving it out is a failure.
  EXPECT_EQ(call(router, R"({"service":"window","op":"setTitle","args":{}})").error, "Missing argument 'title'");
  EXPECT_TRUE(call(router, R"({"service":"window","op":"holdClose","args":{"hold":true}})").ok);
  EXPECT_TRUE(window.holding);
  // Releasing is tested after holding, so the flag has to change back and not merely keep its
  // starting value.
  EXPECT_TRUE(call(router, R"({"service":"window","op":"holdClose","args":{"hold":false}})").ok);
  EXPECT_FALSE(window.holding);
  // The reply arrives although the operation ends the program in real use, since the handler
  // answers before it asks the window to exit.
  EXPECT_TRUE(call(router, R"({"service":"process","op":"exit","args":{"code":3}})").ok);
  EXPECT_EQ(window.exitCode, 3);
  EXPECT_TRUE(call(router, R"({"service":"window","op":"close","args":{}})").ok);
  EXPECT_TRUE(window.closed);
}

TEST(BridgeRouter, CredentialCallsNeedServiceAndAccount) {
  FakeWindow window;
  BridgeRouter router(kKey);
  // The queue is not pumped in this test. Bad arguments are refused on the calling thread before a
  // job is queued, which is why call() is enough.
  router.registerService("credentials", credentialService(window.mainThreadQueue()));
  EXPECT_EQ(call(router, R"({"service":"credentials","op":"get","args":{"service":"tours"}})").error,
            "Missing argument 'account'");
  EXPECT_EQ(call(router, R"({"service":"credentials","op":"set","args":{"service":"tours","account":"a"}})").error,
            "Missing argument 'secret'");
  EXPECT_EQ(call(router, R"({"service":"credentials","op":"get","args":{"service":1,"account":"a"}})").error,
            "Argument 'service' must be a string");
}

// The credential store is asked on a thread of its own, never on the window's: the reply comes through
// the main thread's queue.
TEST(BridgeRouter, WithoutASecretServiceCredentialCallsFailClearlyAndInTheBackground) {
  // No session bus at all: the store must refuse, never fall back to a file.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orivex-test-bus", 1);
  ::unsetenv("DISPLAY");
  FakeWindow window;
  BridgeRouter router(kKey);
  router.registerService("credentials", credentialService(window.mainThreadQueue()));
  // Runs all three operations, as each takes its own path into the store. Setting comes first, so
  // reading afterwards would show a secret that had been kept somewhere after all.
  for (const char* message : {R"({"service":"credentials","op":"set","args":{"service":"tours","account":"owner","secret":"s3cret"}})",
                              R"({"service":"credentials","op":"get","args":{"service":"tours","account":"owner"}})",
                              R"({"service":"credentials","op":"delete","args":{"service":"tours","account":"owner"}})"}) {
    BridgeReply reply = callInBackground(router, *window.mainThread, message);
    ASSERT_FALSE(reply.ok) << message;
    // rfind() with position 0 matches only at the start, so this checks the beginning of the text
    // and leaves room for a cause after it.
    EXPECT_EQ(reply.error.rfind("The system credential store is not available", 0), 0u) << reply.error;
    // The secret sent with "set" must not turn up in an error text, which the page may display.
    EXPECT_EQ(reply.error.find("s3cret"), std::string::npos);
  }
}

TEST(BridgeRouter, UpdaterAnswersOnTheMainThreadWithClearTexts) {
  FakeWindow window;
  update::UpdateSettings settings;
  // The address does not matter for the outcome: the expected text is about the missing public key
  // and not about a failed connection.
  settings.feedUrl = "https://127.0.0.1:1/updates/latest.json";
  settings.currentVersion = "1.3.4";
  BridgeRouter router(kKey);
  router.registerService("updater", updaterService(settings, window.mainThreadQueue()));
  // Nothing was offered yet, so there is nothing to install.
  EXPECT_EQ(call(router, R"({"service":"updater","op":"downloadAndInstall","args":{}})").error,
            "No update is available to install");

  // The check runs on a worker thread and replies through the main thread's queue.
  BridgeReply result = callInBackground(router, *window.mainThread, R"({"service":"updater","op":"check","args":{}})");
  // A failed check is a reply like any other and must also travel through the queue instead of
  // being answered by the worker thread.
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "No update public key is set in this build");
}

// Checks the script as text without running it. It must open as a function taking the key and end
// with the call that passes it in.
TEST(BridgeScript, CallsItsFunctionWithTheKeyAndNamesItNowhereElse) {
  const std::string script = bridgeScript(kKey);
  EXPECT_EQ(script.rfind("(function (key) {", 0), 0u);
  EXPECT_TRUE(script.ends_with("})('" + std::string(kKey) + "');\n")) << script.substr(script.size() - 80);
  // The first and the last place found are the same, so the key stands in the script exactly once,
  // in the closing call.
  EXPECT_EQ(script.find(kKey), script.rfind(kKey));
  EXPECT_NE(script.find("location.protocol !== 'orivex:'"), std::string::npos);
}

TEST(BridgeReply, EncodesResultOrErrorForThePage) {
  // The texts are compared whole, so they also fix the order of the fields, the compact form, and
  // that a success without a result still carries null.
  EXPECT_EQ(BridgeReply::success(Json{{"a", 1}}).encode(), R"({"ok":true,"result":{"a":1}})");
  EXPECT_EQ(BridgeReply::success().encode(), R"({"ok":true,"result":null})");
  EXPECT_EQ(BridgeReply::failure("Filesystem error: x").encode(), R"({"ok":false,"error":"Filesystem error: x"})");
  // The byte 0xFF cannot occur in UTF-8, so it must come out as EF BF BD, the replacement
  // character U+FFFD, with the text around it kept.
  EXPECT_EQ(BridgeReply::failure("bad \xff byte").encode(), "{\"ok\":false,\"error\":\"bad \xEF\xBF\xBD byte\"}");
}

}  // namespace
}  // namespace orivex::shell
