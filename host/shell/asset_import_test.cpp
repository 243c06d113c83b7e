#include "host/shell/asset_import.h"

#include <gtest/gtest.h>

#include <thread>

namespace orivex::shell {
namespace {

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
const std::string kAddress = "orivex://app/host/import?id=imp-1&project=%2Fhome%2Fa%20b%2Fproject.json&name=asset-1-x%26y.jpg";

TEST(StreamedImport, ReadsTheArgumentsOfAKeyedPost) {
  Expected<StreamedImportRequest> asked = importRequestOf("POST", kAddress, kKey, kKey);
  ASSERT_TRUE(asked.ok()) << asked.error();
  EXPECT_EQ(asked.value().id, "imp-1");
  EXPECT_EQ(asked.value().projectPath, "/home/a b/project.json");
  EXPECT_EQ(asked.value().fileName, "asset-1-x&y.jpg");
}

// Another frame or document does not hold the key; nothing else than a plain id may reach the page's
// progress script.
TEST(StreamedImport, RefusesWhatTheEditorDidNotSend) {
  const std::string refused(kRefusedCaller);
  const struct {
    std::string method, uri, key, error;
  } cases[] = {
      {"POST", kAddress, "", refused},
      {"POST", kAddress, "0123456789abcdef0123456789abcdee", refused},
      {"POST", kAddress, std::string(kKey) + "0", refused},
      {"POST", "orivex://app/host/importer?id=a&project=p&name=n", std::string(kKey), refused},
      {"POST", "orivex://other/host/import?id=a&project=p&name=n", std::string(kKey), refused},
      {"POST", "orivex-file://localhost/host/import?id=a&project=p&name=n", std::string(kKey), refused},
      {"GET", kAddress, std::string(kKey), "An import sends the file's bytes with POST"},
      {"POST", "orivex://app/host/import?id=a&name=n", std::string(kKey), "Missing argument 'project'"},
      {"POST", "orivex://app/host/import?project=p&name=n", std::string(kKey), "Missing argument 'id'"},
      {"POST", "orivex://app/host/import?id=a&project=p", std::string(kKey), "Missing argument 'name'"},
      {"POST", "orivex://app/host/import?id=a'%29;alert(1)//&project=p&name=n", std::string(kKey),
       "The import id must be letters, digits and dashes"},
      {"POST", "orivex://app/host/import?id=" + std::string(65, 'a') + "&project=p&name=n", std::string(kKey),
       "The import id must be letters, digits and dashes"},
  };
  for (const auto& c : cases) {
    Expected<StreamedImportRequest> asked = importRequestOf(c.method, c.uri, c.key, kKey);
    ASSERT_FALSE(asked.ok()) << c.uri;
    EXPECT_EQ(asked.error(), c.error) << c.method << " " << c.uri << " " << c.key;
  }
  // Without a key of its own (a bridge that was never set up), the host takes no import at all.
  EXPECT_FALSE(importRequestOf("POST", kAddress, "", "").ok());
  EXPECT_TRUE(isImportAddress("orivex://app/host/import?id=a"));
  EXPECT_FALSE(isImportAddress("orivex://app/index.html"));
}

TEST(StreamedImport, ProgressReachesThePageAsAWindowEvent) {
  EXPECT_EQ(importProgressScript("imp-1", 1048576),
            "window.dispatchEvent(new CustomEvent('orivex-import-progress', { detail: { id: 'imp-1', written: 1048576 } }));");
}

TEST(StreamedImport, RunningImportsAreCancelledByIdAndAtTheEnd) {
  RunningImports imports;
  std::optional<RunningImports::CancelFlag> first = imports.begin("a");
  std::optional<RunningImports::CancelFlag> second = imports.begin("b");
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(imports.begin("a").has_value()) << "one id, one import";

  BridgeReply reply;
  ServiceHandler service = importService(imports);
  service("cancel", Json{{"id", "a"}}, [&reply](BridgeReply r) { reply = std::move(r); });
  EXPECT_TRUE(reply.ok && reply.result == Json(true));
  EXPECT_TRUE((*first)->load());
  EXPECT_FALSE((*second)->load());
  service("cancel", Json{{"id", "nope"}}, [&reply](BridgeReply r) { reply = std::move(r); });
  EXPECT_TRUE(reply.ok && reply.result == Json(false));
  service("pause", Json{{"id", "a"}}, [&reply](BridgeReply r) { reply = std::move(r); });
  EXPECT_EQ(reply.error, "Unknown operation: import.pause");

  imports.end("a");
  std::thread worker([&imports, flag = *second] {
    while (!flag->load()) std::this_thread::yield();
    imports.end("b");
  });
  imports.cancelAllAndWait(std::chrono::seconds(30));
  worker.join();
  EXPECT_TRUE(imports.begin("b").has_value()) << "an ended import frees its id";
}

TEST(StreamedImport, ProgressIsPacedByTime) {
  ProgressPacer pacer(std::chrono::milliseconds(100));
  const auto start = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
  EXPECT_TRUE(pacer.due(start));
  EXPECT_FALSE(pacer.due(start + std::chrono::milliseconds(99)));
  EXPECT_TRUE(pacer.due(start + std::chrono::milliseconds(100)));
  EXPECT_FALSE(pacer.due(start + std::chrono::milliseconds(150)));
}

}  // namespace
}  // namespace orivex::shell
