#include "host/external_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/build_settings.h"

namespace orivex {
namespace {

const std::string kSite = "https://" + std::string(settings::kWebsiteHost) + "/";
const std::string kWwwSite = "https://" + std::string(settings::kWebsiteWwwHost) + "/";
const std::string kTours = "https://" + std::string(settings::kToursHost) + "/";
const std::string kChat = "https://" + std::string(settings::kChatHost) + "/";
const std::string kMail = "mailto:" + std::string(settings::kSupportEmail) + "?";

// A support mail address whose subject and body together make `length` characters of escapes.
std::string supportMail(std::size_t length) {
  std::string address = kMail + "subject=Orivex%20Studio%20support&body=";
  while (address.size() < length) address += "%0A";
  return address.substr(0, length);
}

TEST(IsAllowedExternalAddress, Accepts) {
  const std::vector<std::string> accepted = {
      "http://127.0.0.1:8123/",
      "http://127.0.0.1:8123/index.html#scene=x",
      "http://127.0.0.1:8123",
      "http://127.0.0.1:1/a/b_c-d.e#scene=scene-1",
      "http://127.0.0.1:8123/" + std::string(5000, 'a'),
      kSite + "support",
      kSite + "privacy",
      kWwwSite + "terms",
      kTours + "t/abc123?ref=studio",
      kChat + "?text=Visit%20my%20tour%20https%3A%2F%2Fexample",
      kSite + "caf%C3%A9/gr\xC3\xBC\xC3\x9F" "e",
      supportMail(1500),
      supportMail(2047),
  };
  for (const std::string& address : accepted) EXPECT_TRUE(isAllowedExternalAddress(address)) << address;
}

TEST(IsAllowedExternalAddress, Refuses) {
  const std::vector<std::string> refused = {
      "http://127.0.0.1:/",
      "http://127.0.0.1:8123/?a=1",
      "http://localhost:8123/",
      "http://127.0.0.1:8123/a b",
      "http://127.0.0.1:8123/%41",
      "http://127.0.0.1:x/",
      "HTTP://127.0.0.1:8123/",
      "https://127.0.0.1:8123/",
      supportMail(2048),
      supportMail(3000),
      kSite + "a b",
      kSite + "a\tb",
      kSite + "a{b",
      kSite + "a\xC2\xA0" "b",      // no-break space
      kSite + "a\xE2\x80\xA8" "b",  // line separator
      kSite + "a\xC2\x85" "b",      // next line (a C1 control as well)
      kSite + "a\x7F" "b",
      kSite + std::string("a\0b", 3),
      kSite + "a\"b",
      kSite + "a<b",
      kSite + "a>b",
      kSite + "a\\b",
      kSite + "a^b",
      kSite + "a`b",
      kSite + "a|b",
      kSite + "a}b",
      kSite + "a\xFF" "b",
      " " + kSite,
      kSite.substr(0, kSite.size() - 1),
      "https://" + std::string(settings::kWebsiteHost) + ".evil.example/",
      "https://" + std::string(settings::kWebsiteHost) + "@evil.example/",
      "HTTPS://" + std::string(settings::kWebsiteHost) + "/",
      "mailto:" + std::string(settings::kSupportEmail),
      "mailto:someone@example.com?subject=x",
      "file:///C:/Windows/notepad.exe",
      "ms-settings:",
      "javascript:alert(1)",
      "",
  };
  for (const std::string& address : refused) EXPECT_FALSE(isAllowedExternalAddress(address)) << address;
}

// The support mail may set its subject and body only: any other field would let the page address the
// mail elsewhere or attach a file of the author's.
TEST(IsAllowedExternalAddress, SupportMailCarriesOnlySubjectAndBody) {
  const std::vector<std::string> accepted = {
      kMail + "subject=Orivex%20Studio%20support&body=What%20happened%3F",
      kMail + "body=x&subject=y",
      kMail + "subject=a%3Db%26to%3Dc",  // escaped "=" and "&" stay inside the subject
      kMail + "subject=&body=",
      kMail + "subject=x",
      kMail,
  };
  for (const std::string& address : accepted) EXPECT_TRUE(isAllowedExternalAddress(address)) << address;

  const std::vector<std::string> refused = {
      kMail + "to=someone@example.com",
      kMail + "subject=x&to=someone@example.com",
      kMail + "subject=x&cc=someone@example.com",
      kMail + "subject=x&bcc=someone@example.com",
      kMail + "body=x&attach=/home/author/.ssh/id_ed25519",
      kMail + "attachment=%2Fetc%2Fpasswd&subject=x",
      kMail + "Subject=x",
      kMail + "%73ubject=x",
      kMail + "subject",
      kMail + "subject=x&",
      kMail + "&subject=x",
      kMail + "subject=x&&body=y",
      kMail + "=x",
  };
  for (const std::string& address : refused) EXPECT_FALSE(isAllowedExternalAddress(address)) << address;

  std::vector<std::string> launched;
  const UrlLauncher record = [&](const std::string& url) -> Status {
    launched.push_back(url);
    return Done{};
  };
  Status attach = openInBrowser(kMail + "subject=x&attach=/etc/passwd", record);
  ASSERT_FALSE(attach.ok());
  EXPECT_EQ(attach.error().displayText(), "Filesystem error: That address can't be opened from here");
  EXPECT_TRUE(launched.empty());
}

TEST(OpenInBrowser, LaunchesOnlyAllowedAddresses) {
  std::vector<std::string> launched;
  const UrlLauncher fake = [&](const std::string& url) -> Status {
    launched.push_back(url);
    return Done{};
  };
  EXPECT_TRUE(openInBrowser("http://127.0.0.1:8123/", fake).ok());
  Status refused = openInBrowser("file:///etc/passwd", fake);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().displayText(), "Filesystem error: That address can't be opened from here");
  EXPECT_EQ(launched, std::vector<std::string>{"http://127.0.0.1:8123/"});

  const UrlLauncher failing = [](const std::string&) -> Status {
    return CommandError::filesystem("No such file or directory");
  };
  EXPECT_EQ(openInBrowser(kSite, failing).error().displayText(), "Filesystem error: No such file or directory");
}

}  // namespace
}  // namespace orivex
