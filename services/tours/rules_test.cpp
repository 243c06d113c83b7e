// The pure rules of the tours service: link names, file lists, hashes and owner keys.

#include <gtest/gtest.h>

#include <set>

#include "services/tours/file_list.h"
#include "services/tours/secrets.h"
#include "services/tours/slug_rules.h"

namespace orivex::tours {
namespace {

// Several inputs break more than one rule, and the expected text shows which rule is tested first:
// "a-" is too short and also ends in a dash, yet gets the length message. The runs of 48 and 49
// letters mark both sides of the upper limit, and "admins" passes because a reserved word counts
// only as the whole name.
TEST(SlugProblem, FollowsTheRulesInOrder) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"cafe-zurich", std::nullopt},
      {"abc", std::nullopt},
      {std::string(48, 'a'), std::nullopt},
      {"tour-2025-a1b2c", std::nullopt},
      {"ab", "Use at least 3 letters or numbers."},
      {"", "Use at least 3 letters or numbers."},
      {"a-", "Use at least 3 letters or numbers."},
      {std::string(49, 'a'), "Use at most 48 characters."},
      {"-abc", "Use only letters, numbers and dashes."},
      {"abc-", "Use only letters, numbers and dashes."},
      {"ab--c", "Use only letters, numbers and dashes."},
      {"Cafe", "Use only letters, numbers and dashes."},
      {"caf\xC3\xA9", "Use only letters, numbers and dashes."},
      {"a_b_c", "Use only letters, numbers and dashes."},
      {"a/b/c", "Use only letters, numbers and dashes."},
      {"admin", "That name is reserved. Try another."},
      {"api", "That name is reserved. Try another."},
      {"orivex-studio", "That name is reserved. Try another."},
      {"robots-txt", "That name is reserved. Try another."},
      {"status", "That name is reserved. Try another."},
      {"admins", std::nullopt},
  };
  for (const auto& [slug, problem] : cases) EXPECT_EQ(slugProblem(slug), problem) << slug;
}

// The accepted range is wider than the alphabet in randomSlugCode, which also leaves out i, l and
// o. Narrowing that alphabet therefore keeps this test passing, while adding 0, 1 or an uppercase
// letter can fail it.
TEST(SlugProblem, RandomCodesAreShortLowercaseAndVary) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string code = randomSlugCode();
    ASSERT_EQ(code.size(), kSlugCodeLength);
    for (char c : code) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '2' && c <= '9')) << code;
    seen.insert(code);
  }
  // The codes are random, so a few repeats are tolerated: 46 distinct codes out of 50 still pass.
  // With 31 symbols in 5 places there are about 28.6 million codes, so even one repeat is rare.
  EXPECT_GT(seen.size(), 45u);
}

// The two cases with bytes above 0x7F differ in one point: C3 A9 is valid UTF-8 and passes, FF FE
// is not and is refused. The NUL case gives its length of 3 explicitly, because a plain literal
// would end at the NUL and test just "a".
TEST(ServablePath, RefusesEverythingThatLeavesTheTour) {
  const std::pair<std::string, bool> cases[] = {
      {"index.html", true},
      {"assets/asset-panorama-1-Lobby photo.jpg", true},
      {"assets/caf\xC3\xA9.png", true},
      {"a/b/c.txt", true},
      {"", false},
      {"/etc/passwd", false},
      {"../secret", false},
      {"assets/../../secret", false},
      {"assets/./x", false},
      {"assets//x", false},
      {"assets/", false},
      {"..", false},
      {"assets\\x.jpg", false},
      {"C:\\Windows\\x", false},
      {std::string("a\0b", 3), false},
      {"a\nb", false},
      {"a\x7F", false},
      {"\xFF\xFE", false},
      {std::string(kMaxPathBytes + 1, 'a'), false},
  };
  for (const auto& [path, servable] : cases) EXPECT_EQ(isServablePath(path), servable) << path;
}

TEST(FileList, ReadsEntriesAndRefusesMalformedOnes) {
  const std::string hash(64, 'a');
  // The raw string closes and reopens around `hash`, so the quotes that surround the digest in the
  // JSON belong to the two raw pieces.
  auto good = readFileList(Json::parse(R"({"files":[{"path":"index.html","sha256":")" + hash + R"(","size":12}]})"));
  ASSERT_TRUE(std::holds_alternative<std::vector<FileEntry>>(good));
  const auto& entries = std::get<std::vector<FileEntry>>(good);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, "index.html");
  EXPECT_EQ(entries[0].sha256, hash);
  EXPECT_EQ(entries[0].size, 12u);

  // Each body is valid JSON, so the refusal comes from readFileList and not from the parser. A
  // digest must be 64 lowercase hexadecimal digits, hence the uppercase and the 63-digit cases. A
  // path that leaves the tour has its own code, while a path listed twice counts as a malformed
  // list.
  const std::pair<std::string, std::string> refused[] = {
      {R"({})", "invalid_files"},
      {R"({"files":{}})", "invalid_files"},
      {R"({"files":[{"path":"a.txt","sha256":")" + hash + R"("}]})", "invalid_files"},
      {R"({"files":[{"path":"a.txt","sha256":")" + hash + R"(","size":-1}]})", "invalid_files"},
      {R"({"files":[{"path":"a.txt","sha256":")" + hash + R"(","size":1.5}]})", "invalid_files"},
      {R"({"files":[{"path":"a.txt","sha256":")" + std::string(64, 'A') + R"(","size":1}]})", "invalid_files"},
      {R"({"files":[{"path":"a.txt","sha256":")" + std::string(63, 'a') + R"(","size":1}]})", "invalid_files"},
      {R"({"files":[{"path":"../a.txt","sha256":")" + hash + R"(","size":1}]})", "invalid_path"},
      {R"({"files":[{"path":"a.txt","sha256":")" + hash + R"(","size":1},{"path":"a.txt","sha256":")" + hash +
           R"(","size":1}]})",
       "invalid_files"},
  };
  for (const auto& [body, code] : refused) {
    auto result = readFileList(Json::parse(body));
    // Stops the test here on a wrong alternative, since std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<ApiError>(result)) << body;
    EXPECT_EQ(std::get<ApiError>(result).code, code) << body;
    EXPECT_EQ(std::get<ApiError>(result).status, 400) << body;
  }
}

TEST(Secrets, HashesAndComparesKeys) {
  // Literal digests pin the algorithm and the lowercase output, which comparing the function with
  // itself could not do.
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Sha256 streamed;
  streamed.update("a", 1);
  streamed.update("bc", 2);
  // Splitting the input between updates must not change the digest.
  EXPECT_EQ(streamed.hex(), sha256Hex("abc"));

  const std::string key = randomHex(32);
  EXPECT_EQ(key.size(), 64u);
  EXPECT_NE(key, randomHex(32));
  const std::string stored = sha256Hex(key);
  EXPECT_TRUE(ownerKeyMatches(key, stored));
  EXPECT_FALSE(ownerKeyMatches(key + "0", stored));
  EXPECT_FALSE(ownerKeyMatches("", stored));
  // A stored hash does not work as a key, because ownerKeyMatches hashes whatever it is given
  // before comparing.
  EXPECT_FALSE(ownerKeyMatches(stored, stored));
  // Dropping one digit leaves 63, which the length test refuses before any bytes are compared.
  EXPECT_FALSE(ownerKeyMatches(key, stored.substr(1)));
}

}  // namespace
}  // namespace orivex::tours
