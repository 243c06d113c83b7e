/*
 * Exercises the Windows platform helpers against the real system rather than fakes: the system's
 * own command line parser, the shell's folders, a real thread and the user's credential store.
 * Entries written to that store go under service names carrying the process id, and the tests that
 * write them delete them at the end. ASSERT guards the steps that later checks in the same test
 * depend on, EXPECT the independent ones.
 */
#include <windows.h>
#include <shellapi.h>
#include <wincred.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/credential_store.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "platform/url_launcher_windows.h"
#include "platform/windows_text.h"

namespace orivex::platform {
namespace {

// How the started program reads its command line back.
std::vector<std::wstring> splitCommandLine(const std::wstring& commandLine) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
  // The texts are copied out before LocalFree, which releases the pointer array and the strings
  // together.
  std::vector<std::wstring> split(arguments, arguments + count);
  LocalFree(arguments);
  return split;
}

// Sends each address through the quoting and back through the system's parser. Three parts are
// expected because the program's own path counts as the first.
TEST(FileProtocolHandler, StartsRundll32WithExactlyTwoArguments) {
  const std::wstring rundll32 = L"C:\\windows\\system32\\rundll32.exe";
  // The list covers what quoting can get wrong: spaces, quotes, backslashes before a quote or at
  // the very end, non-ASCII text, and characters that a shell would interpret.
  const std::string addresses[] = {
      "https://orivexstudio.com/",
      "http://127.0.0.1:41234/",
      "mailto:support@orivexstudio.com?subject=Orivex Studio 1.3.4&body=a b",
      "https://example.com/a b\"c\\\"d",
      "https://example.com/trailing\\",
      "https://example.com/\\\\\"",
      "https://example.com/caf\xC3\xA9?q=\xE2\x82\xAC",
      "https://example.com/ \" & | ^ % ! < >",
  };
  for (const std::string& address : addresses) {
    const std::vector<std::wstring> arguments = splitCommandLine(fileProtocolHandlerCommandLine(rundll32, address));
    ASSERT_EQ(arguments.size(), 3u) << address;
    EXPECT_EQ(arguments[0], rundll32);
    EXPECT_EQ(arguments[1], L"url.dll,FileProtocolHandler");
    EXPECT_EQ(narrow(arguments[2]), address);
  }
}

TEST(WindowsText, Utf8AndUtf16RoundTrip) {
  const std::string texts[] = {"", "plain", "caf\xC3\xA9", "\xF0\x9F\x8C\x8D globe", "C:\\Users\\\xE5\xBC\xA0"};
  for (const std::string& text : texts) EXPECT_EQ(narrow(widen(text)), text);
  EXPECT_EQ(widen("caf\xC3\xA9"), L"caf\u00E9");
  // U+1F30D lies beyond 16 bits, so it takes a surrogate pair: less 0x10000 it is 0xF30D, whose
  // upper bits 0x3C give D83C and lower ten bits 0x30D give DF0D.
  EXPECT_EQ(widen("\xF0\x9F\x8C\x8D"), std::wstring(L"\xD83C\xDF0D"));
}

TEST(KnownFolders, AreTheShellsAbsoluteDriveFolders) {
  for (const std::filesystem::path& folder : {documentsDir(), localAppDataDir()}) {
    // An empty path is how a failed folder lookup shows, so the checks below would mean nothing.
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_TRUE(folder.has_root_name()) << folder;  // a drive such as C:
    EXPECT_EQ(folder.native().find(L'/'), std::wstring::npos) << folder;
  }
  // Holds as long as the user's documents folder has not been moved to one of another name.
  EXPECT_EQ(documentsDir().filename(), L"Documents");
  EXPECT_NE(documentsDir(), localAppDataDir());
}

TEST(CurrentExecutablePath, NamesThisProgram) {
  const std::filesystem::path self = currentExecutablePath();
  EXPECT_TRUE(self.is_absolute());
  // Tied to the name the test program is built under; renaming the executable means changing this
  // too.
  EXPECT_EQ(self.filename(), L"platform_windows_tests.exe");
  EXPECT_TRUE(std::filesystem::is_regular_file(self));
}

TEST(RunOnThreadWithStack, RunsTheWorkOnAnotherThreadAndWaitsForIt) {
  const DWORD caller = GetCurrentThreadId();
  // Zero is never a valid thread id, so a value still at 0 afterwards shows that the work did not
  // run.
  std::atomic<DWORD> worker{0};
  // A frame larger than the default stack of one MiB fits in the requested one.
  const bool ran = runOnThreadWithStack(16u << 20, [&] {
    // volatile keeps the compiler from dropping the accesses to both ends of this 4 MiB array, a
    // quarter of the 16 MiB requested.
    volatile char large[4u << 20];
    large[0] = 1;
    large[sizeof large - 1] = large[0];
    worker = GetCurrentThreadId();
  });
  EXPECT_TRUE(ran);
  EXPECT_NE(worker.load(), 0u);
  EXPECT_NE(worker.load(), caller);
}

// A service name of its own per run, so runs never see each other's entries.
std::string testService() { return "orivex-test/" + std::to_string(GetCurrentProcessId()) + "%"; }

TEST(CredentialStore, StoresReplacesReadsAndDeletes) {
  const std::string service = testService();
  // Clears an entry that an earlier process with the same id may have left, so that the next read
  // must find nothing.
  ASSERT_TRUE(deleteCredential(service, "owner").ok);
  CredentialOutcome missing = readCredential(service, "owner");
  ASSERT_TRUE(missing.ok) << missing.error;
  // A missing entry is a successful read without a secret, not an error.
  EXPECT_EQ(missing.secret, std::nullopt);

  ASSERT_TRUE(writeCredential(service, "owner", "first secret").ok);
  // Overwrites the first secret. The literal is split because the hex escape would otherwise take
  // the following "c" as another digit.
  ASSERT_TRUE(writeCredential(service, "owner", "s\xC3\xA9" "cond").ok);
  CredentialOutcome read = readCredential(service, "owner");
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.secret, "s\xC3\xA9" "cond");

  ASSERT_TRUE(deleteCredential(service, "owner").ok);
  EXPECT_EQ(readCredential(service, "owner").secret, std::nullopt);
  EXPECT_TRUE(deleteCredential(service, "owner").ok);  // absent: still a success
}

TEST(CredentialStore, KeepsServiceAndAccountApart) {
  const std::string service = testService();
  // "a/b" + "c" and "a" + "b/c" would meet in a target name that only joined them with "/".
  ASSERT_TRUE(writeCredential(service + "a/b", "c", "one").ok);
  ASSERT_TRUE(writeCredential(service + "a", "b/c", "two").ok);
  // "a%2Fb" is the percent-encoded form of "a/b", so this entry would collide with the first if
  // "%" itself were not kept distinct.
  ASSERT_TRUE(writeCredential(service + "a%2Fb", "c", "three").ok);
  EXPECT_EQ(readCredential(service + "a/b", "c").secret, "one");
  EXPECT_EQ(readCredential(service + "a", "b/c").secret, "two");
  EXPECT_EQ(readCredential(service + "a%2Fb", "c").secret, "three");
  for (const auto& [s, a] : {std::pair{service + "a/b", "c"}, {service + "a", "b/c"}, {service + "a%2Fb", "c"}}) {
    EXPECT_TRUE(deleteCredential(s, a).ok);
  }
}

TEST(CredentialStore, RefusesEmptyNamesAndOversizedSecrets) {
  EXPECT_EQ(readCredential("", "x").error, "Credential service name is empty");
  EXPECT_EQ(writeCredential("x", "", "s").error, "Credential account name is empty");
  // One byte over the system's limit, the smallest size that must be refused.
  CredentialOutcome tooLong = writeCredential(testService(), "big", std::string(CRED_MAX_CREDENTIAL_BLOB_SIZE + 1, 'k'));
  EXPECT_FALSE(tooLong.ok);
  EXPECT_EQ(tooLong.error.find('k'), std::string::npos);  // the secret never shows in the error
}

}  // namespace
}  // namespace orivex::platform
