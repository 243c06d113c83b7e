// The installer as the program links it: plain http is refused even from loopback.

#include <gtest/gtest.h>

#include "host/update/minisign_test_support.h"
#include "host/update/update_installer.h"

namespace orivex::update {
namespace {

using namespace testing;

// Key, signature, version and platform are all in order here, so the plain http address is the one
// thing that can be refused, both by the check and by the install.
TEST(UpdateTransport, PlainHttpIsRefusedBeforeAnyRequest) {
  ASSERT_GE(sodium_init(), 0);
  TempDir temp;
  KeyPair key = makeKeyPair(temp.path(), "maker");
  const fs::path served = temp.path() / "site", appDir = temp.path() / "app", log = temp.path() / "requests.log";
  fs::create_directories(served / "updates");
  fs::create_directories(appDir);
  writeFile(appDir / "orivex-studio", "old build");
  writeFile(served / "orivex-studio-1.4.0", "new build");
  const std::string signature = sign(key, served / "orivex-studio-1.4.0");

  LoopbackFeed feed(served, log);
  // The signature goes in as plain text, without the Base64 step used in the installer's own
  // tests.
  Json document = {{"version", "1.4.0"},
                   {"platforms", {{"linux-x86_64", {{"url", feed.url("/orivex-studio-1.4.0")}, {"signature", signature}}}}}};
  writeFile(served / "updates" / "latest.json", document.dump());

  UpdateSettings settings;
  settings.feedUrl = feed.url("/updates/latest.json");
  settings.publicKey = key.setting();
  settings.currentVersion = "1.3.4";
  settings.platformKey = "linux-x86_64";
  settings.executable = appDir / "orivex-studio";

  auto checked = checkForUpdate(settings);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error(), "Updates are fetched over https only, not from " + settings.feedUrl);

  // Built by hand, because the refused check returns no update to install.
  AvailableUpdate update{"1.4.0", "", "", feed.url("/orivex-studio-1.4.0"), signature};
  Outcome installed = installUpdate(settings, update);
  ASSERT_FALSE(installed.ok());
  // This error comes from fetch, so the signed release had already been accepted and the partial
  // file created.
  EXPECT_EQ(installed.error(), "Updates are fetched over https only, not from " + update.url);
  EXPECT_EQ(readFile(appDir / "orivex-studio"), "old build");
  // file_size throws for a missing file, so a result of 0 also shows that the log exists.
  EXPECT_EQ(fs::file_size(log), 0u);  // the server never saw a request
}

}  // namespace
}  // namespace orivex::update
