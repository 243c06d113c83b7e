#include "host/shell/bridge_router.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <future>


namespace orivex::shell {
namespace {

class FakeWindow : public ShellWindow {
 public:
  void openFileDialog(const FileDialogRequest& request, std::function<void(std::optional<std::string>)> done) override {
    lastDialog = request;
    done(dialogAnswer);
  }
  void setTitle(const std::string& value) override { title = value; }
  void closeWindow() override { closed = true; }
  void holdCloseRequests(bool hold) override { holding = hold; }
  void exitProcess(int code) override { exitCode = code; }
  void runOnMainThread(std::function<void()> work) override { work(); }

  std::optional<FileDialogRequest> lastDialog;
  std::optional<std::string> dialogAnswer;
  std::string title;
  bool closed = false;
  bool holding = false;
  std::optional<int> exitCode;
};

// Sends one message and returns the reply (every test service answers at once).
BridgeReply call(const BridgeRouter& router, const std::string& message) {
  std::optional<BridgeReply> answer;
  int replies = 0;
  router.handle(message, [&](BridgeReply reply) {
    answer = std::move(reply);
    ++replies;
  });
  EXPECT_EQ(replies, 1) << message;
  return answer.value_or(BridgeReply::failure("no reply"));
}

BridgeRouter routerWith(FakeWindow& window) {
  BridgeRouter router;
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
  EXPECT_EQ(failed.error, "Filesystem error: disk full");

  BridgeReply unknown = call(router, R"({"service":"command","op":"no_such_command","args":{}})");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.error, "Unknown command: no_such_command");

  BridgeReply badArgs = call(router, R"({"service":"command","op":"echo","args":{"text":5}})");
  EXPECT_FALSE(badArgs.ok);
  EXPECT_NE(badArgs.error.find("echo"), std::string::npos) << badArgs.error;
  EXPECT_NE(badArgs.error.find("text"), std::string::npos) << badArgs.error;
}

TEST(BridgeRouter, MalformedCallsAreRefusedWithAText) {
  FakeWindow window;
  BridgeRouter router = routerWith(window);
  const char* messages[] = {"not json", "[]", R"({"op":"echo"})", R"({"service":"command"})",
                            R"({"service":7,"op":"echo"})"};
  for (const char* message : messages) {
    BridgeReply reply = call(router, message);
    EXPECT_FALSE(reply.ok) << message;
    EXPECT_EQ(reply.error, "The host received a malformed call") << message;
  }
  EXPECT_EQ(call(router, R"({"service":"command","op":"echo","args":[1]})").error,
            "The arguments of echo must be an object");
  EXPECT_EQ(call(router, R"({"service":"shell","op":"run","args":{}})").error, "Unknown host service: shell");
  EXPECT_EQ(call(router, R"({"service":"window","op":"maximize","args":{}})").error,
            "Unknown operation: window.maximize");
}

TEST(BridgeRouter, ServicesAreKeptInRegistrationOrder) {
  FakeWindow window;
  BridgeRouter router = routerWith(window);
  EXPECT_EQ(router.serviceNames(), (std::vector<std::string>{"process", "dialog", "window", "command"}));
}

TEST(BridgeRouter, DialogOptionsReachTheWindowAndTheChoiceComesBack) {
  FakeWindow window;
  BridgeRouter router = routerWith(window);
  window.dialogAnswer = "/home/ana/pano.jpg";
  BridgeReply reply = call(router, R"({"service":"dialog","op":"openFile","args":{"options":{"title":"Import",
      "filters":[{"name":"Pictures","extensions":["jpg","png"]}]}}})");
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(reply.result, Json("/home/ana/pano.jpg"));
  ASSERT_TRUE(window.lastDialog.has_value());
  EXPECT_FALSE(window.lastDialog->folder);
  EXPECT_EQ(window.lastDialog->title, "Import");
  ASSERT_EQ(window.lastDialog->filters.size(), 1u);
  EXPECT_EQ(window.lastDialog->filters[0].extensions, (std::vector<std::string>{"jpg", "png"}));

  window.dialogAnswer.reset();
  reply = call(router, R"({"service":"dialog","op":"openFolder","args":{}})");
  ASSERT_TRUE(reply.ok);
  EXPECT_TRUE(reply.result.is_null());  // cancelled
  EXPECT_TRUE(window.lastDialog->folder);

  reply = call(router, R"({"service":"dialog","op":"openFile","args":{"options":{"filters":[{"name":"x"}]}}})");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, "Each dialog filter needs a name and a list of extensions");
}

TEST(BridgeRouter, WindowAndProcessServices) {
  FakeWindow window;
  BridgeRouter router = routerWith(window);
  EXPECT_TRUE(call(router, R"({"service":"window","op":"setTitle","args":{"title":"Tour - Orivex Studio"}})").ok);
  EXPECT_EQ(window.title, "Tour - Orivex Studio");
  EXPECT_EQ(call(router, R"({"service":"window","op":"setTitle","args":{}})").error, "Missing argument 'title'");
  EXPECT_TRUE(call(router, R"({"service":"window","op":"holdClose","args":{"hold":true}})").ok);
  EXPECT_TRUE(window.holding);
  EXPECT_TRUE(call(router, R"({"service":"window","op":"holdClose","args":{"hold":false}})").ok);
  EXPECT_FALSE(window.holding);
  EXPECT_TRUE(call(router, R"({"service":"process","op":"exit","args":{"code":3}})").ok);
  EXPECT_EQ(window.exitCode, 3);
  EXPECT_TRUE(call(router, R"({"service":"window","op":"close","args":{}})").ok);
  EXPECT_TRUE(window.closed);
}

TEST(BridgeRouter, CredentialCallsNeedServiceAndAccount) {
  BridgeRouter router;
  router.registerService("credentials", credentialService());
  EXPECT_EQ(call(router, R"({"service":"credentials","op":"get","args":{"service":"tours"}})").error,
            "Missing argument 'account'");
  EXPECT_EQ(call(router, R"({"service":"credentials","op":"set","args":{"service":"tours","account":"a"}})").error,
            "Missing argument 'secret'");
  EXPECT_EQ(call(router, R"({"service":"credentials","op":"get","args":{"service":1,"account":"a"}})").error,
            "Argument 'service' must be a string");
}

TEST(BridgeRouter, WithoutASecretServiceCredentialCallsFailClearly) {
  // No session bus at all: the store must refuse, never fall back to a file.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orivex-test-bus", 1);
  ::unsetenv("DISPLAY");
  BridgeRouter router;
  router.registerService("credentials", credentialService());
  for (const char* message : {R"({"service":"credentials","op":"set","args":{"service":"tours","account":"owner","secret":"s3cret"}})",
                              R"({"service":"credentials","op":"get","args":{"service":"tours","account":"owner"}})"}) {
    BridgeReply reply = call(router, message);
    ASSERT_FALSE(reply.ok) << message;
    EXPECT_EQ(reply.error.rfind("The system credential store is not available", 0), 0u) << reply.error;
    EXPECT_EQ(reply.error.find("s3cret"), std::string::npos);
  }
}

TEST(BridgeRouter, UpdaterAnswersOnTheMainThreadWithClearTexts) {
  FakeWindow window;
  update::UpdateSettings settings;
  settings.feedUrl = "http://127.0.0.1:1/updates/latest.json";
  settings.currentVersion = "1.3.4";
  BridgeRouter router;
  router.registerService("updater", updaterService(settings, window));
  // Nothing was offered yet, so there is nothing to install.
  EXPECT_EQ(call(router, R"({"service":"updater","op":"downloadAndInstall","args":{}})").error,
            "No update is available to install");

  // The check runs on a worker thread and replies through runOnMainThread.
  std::promise<BridgeReply> answered;
  router.handle(R"({"service":"updater","op":"check","args":{}})",
                [&answered](BridgeReply reply) { answered.set_value(std::move(reply)); });
  std::future<BridgeReply> reply = answered.get_future();
  ASSERT_EQ(reply.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  BridgeReply result = reply.get();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "No update public key is set in this build");
}

TEST(BridgeReply, EncodesResultOrErrorForThePage) {
  EXPECT_EQ(BridgeReply::success(Json{{"a", 1}}).encode(), R"({"ok":true,"result":{"a":1}})");
  EXPECT_EQ(BridgeReply::success().encode(), R"({"ok":true,"result":null})");
  EXPECT_EQ(BridgeReply::failure("Filesystem error: x").encode(), R"({"ok":false,"error":"Filesystem error: x"})");
  EXPECT_EQ(BridgeReply::failure("bad \xff byte").encode(), "{\"ok\":false,\"error\":\"bad \xEF\xBF\xBD byte\"}");
}

}  // namespace
}  // namespace orivex::shell
