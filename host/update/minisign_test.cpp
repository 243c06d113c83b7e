/*
 * Tests the parsing and checking of keys and signatures against files made by the minisign
 * program, which must therefore be installed. Each test gets a new temporary folder with two key
 * pairs and one file to sign. The tests then sign that file, change one thing at a time and look
 * at which check refuses it.
 */
#include "host/update/minisign.h"

#include <gtest/gtest.h>

#include "host/update/minisign_test_support.h"

namespace orivex::update {
namespace {

using namespace testing;

class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Base64 helper behind setting() calls libsodium directly, so the library is started here.
    ASSERT_GE(sodium_init(), 0);
    key = makeKeyPair(temp.path(), "maker");
    other = makeKeyPair(temp.path(), "other");
    file = temp.path() / "orivex-studio";
    // Larger than the 65536-byte buffer of verifyFile, so that its loop makes several reads.
    writeFile(file, "new build " + std::string(200000, 'z'));
  }

  MinisignPublicKey publicKey(const KeyPair& pair) {
    Expected<MinisignPublicKey> parsed = parsePublicKey(pair.setting());
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
    return parsed.value();
  }

  MinisignSignature signature(const std::string& text) {
    Expected<MinisignSignature> parsed = parseSignature(text);
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
    return parsed.value();
  }

  TempDir temp;
  KeyPair key, other;
  std::filesystem::path file;
};

TEST_F(Minisign, PublicKeySettingIsThe152CharacterForm) {
  std::string setting = key.setting();
  EXPECT_EQ(setting.size(), 152u);
  MinisignPublicKey fromSetting = publicKey(key);
  // The key file itself and its bare key line name the same key.
  std::string fileText = readFile(key.publicFile);
  Expected<MinisignPublicKey> fromFile = parsePublicKey(fileText);
  ASSERT_TRUE(fromFile.ok());
  // Drops the comment line; the line end left after the key is trimmed by the parser.
  std::string line = fileText.substr(fileText.find('\n') + 1);
  Expected<MinisignPublicKey> fromLine = parsePublicKey(line);
  ASSERT_TRUE(fromLine.ok());
  EXPECT_EQ(fromFile.value().key, fromSetting.key);
  EXPECT_EQ(fromLine.value().keyId, fromSetting.keyId);

  for (const char* bad : {"", "not base64 at all!", "AAAA", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKQUFBQQo="}) {
    EXPECT_FALSE(parsePublicKey(bad).ok()) << bad;
  }
}

TEST_F(Minisign, PrehashedAndLegacySignaturesVerify) {
  MinisignPublicKey pk = publicKey(key);
  for (bool legacy : {false, true}) {
    std::string text = sign(key, file, legacy);
    MinisignSignature sig = signature(text);
    EXPECT_EQ(sig.prehashed, !legacy);
    EXPECT_EQ(sig.trustedComment, "orivex-studio 1.4.0 linux-x86_64");
    Outcome checked = verifyFile(pk, sig, file);
    EXPECT_TRUE(checked.ok()) << (checked.ok() ? "" : checked.error());
    // The in-memory and the file check must agree for both forms, as each builds the signed
    // message in its own way.
    EXPECT_TRUE(verify(pk, sig, readFile(file)).ok());
    // The feed may carry the signature file in Base64.
    EXPECT_TRUE(verifyFile(pk, signature(base64(text)), file).ok());
  }
}

TEST_F(Minisign, TamperedFileIsRefused) {
  MinisignPublicKey pk = publicKey(key);
  for (bool legacy : {false, true}) {
    MinisignSignature sig = signature(sign(key, file, legacy));
    std::string bytes = readFile(file);
    // Flips the lowest bit of one byte in the middle and keeps the length. The trusted comment
    // still passes, so the error must come from the main signature.
    bytes[bytes.size() / 2] ^= 1;
    Outcome checked = verify(pk, sig, bytes);
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error(), "The update's signature does not match the downloaded file");
  }
}

TEST_F(Minisign, EditedTrustedCommentIsRefused) {
  MinisignPublicKey pk = publicKey(key);
  std::string text = sign(key, file, false, "timestamp:1700000000 file:orivex-studio");
  std::size_t at = text.find("file:orivex-studio");
  ASSERT_NE(at, std::string::npos);
  // Replaces the 18 characters found above and leaves both signature lines alone. The text still
  // parses, and the refusal comes from the global signature before the file is opened.
  text.replace(at, 18, "file:evil-program");
  Outcome checked = verifyFile(pk, signature(text), file);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error(), "The update's trusted comment does not match its signature");
}

TEST_F(Minisign, AnotherKeysSignatureIsRefused) {
  MinisignPublicKey pk = publicKey(key);
  MinisignSignature byOther = signature(sign(other, file));
  Outcome checked = verifyFile(pk, byOther, file);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error(), "The update was signed with a different key");
  // Even with the key id rewritten to the maker's, the signature itself does not verify.
  byOther.keyId = pk.keyId;
  // The other key made the global signature too, so this already fails at the trusted comment.
  EXPECT_FALSE(verifyFile(pk, byOther, file).ok());
}

TEST_F(Minisign, MalformedSignaturesAreRefused) {
  std::string text = sign(key, file);
  std::string noTrusted = text.substr(0, text.find("trusted comment:"));
  std::string badAlgorithm = text;
  // Start of the second line, whose first four characters hold the algorithm letters.
  std::size_t line = badAlgorithm.find('\n') + 1;
  badAlgorithm.replace(line, 4, "WFg=");  // not "Ed"/"ED" and not 74 bytes any more
  for (const std::string& bad : {std::string(), noTrusted, badAlgorithm, std::string("garbage")}) {
    EXPECT_FALSE(parseSignature(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace orivex::update
