/*
 * Checks the Base64 encoder and decoder against fixed vectors, against each other and against
 * malformed text. Accepted input is compared in both directions, so an error that encoder and
 * decoder share still shows up in the fixed vectors. Refused input is compared by its exact
 * message, which also pins the order in which the decoder checks a text.
 */
#include "store/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace orivex::store {
namespace {

TEST(Base64, EncodesRfc4648TestVectors) {
  // The last vector passes its length because a plain literal would end at the NUL; its high bytes
  // also need unsigned arithmetic in the encoder.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xFF\xFE\x00", 3), "//4A"},
  };
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(encodeBase64(bytes), text);
    Result<std::string> decoded = decodeBase64(text);
    // Ends the test on a failure, so that value() is not read from an error.
    ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.error().displayText();
    EXPECT_EQ(decoded.value(), bytes);
  }
}

TEST(Base64, RoundTripsEveryLengthOfRandomBytes) {
  // The fixed seed repeats the same bytes on every run; lengths 0 to 199 cover all three
  // remainders modulo 3, hence zero, one and two "=".
  std::mt19937 random(7);
  for (std::size_t length = 0; length < 200; ++length) {
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    Result<std::string> decoded = decodeBase64(encodeBase64(bytes));
    ASSERT_TRUE(decoded.ok()) << length;
    EXPECT_EQ(decoded.value(), bytes);
  }
}

// Each fault answers exactly one of the decoder's four texts, in a fixed order
// of checks.
TEST(Base64, RefusesNonCanonicalTextWithTheDecoderTexts) {
  // The two "caf" texts differ by length: five bytes leave remainder 1, so the last byte (169) is
  // checked first, while seven let the bulk reach 195 at offset 3.
  const std::pair<std::string, std::string> cases[] = {
      {"Zm9v\nYmFy", "Invalid symbol 10, offset 4."},      // line break
      {"Zm9vYmFy\n", "Invalid symbol 10, offset 8."},      // trailing line break
      {"!m9vYmFy\n", "Invalid symbol 10, offset 8."},      // a stray last byte is reported first
      {"Zm 9v", "Invalid symbol 32, offset 2."},           // blank
      {"Zm9v-_==", "Invalid symbol 45, offset 4."},        // URL-safe alphabet
      {"Zg==Zm8=", "Invalid symbol 61, offset 2."},        // padding in the middle
      {"Z===", "Invalid symbol 61, offset 1."},            // padding after one symbol
      {"Zg=a", "Invalid symbol 61, offset 2."},            // symbol after padding
      {"Zm9v====", "Invalid symbol 61, offset 4."},        // a quad of padding
      {"caf\xC3\xA9xx", "Invalid symbol 195, offset 3."},  // non-ASCII bytes
      {"caf\xC3\xA9", "Invalid symbol 169, offset 4."},
      {"Z", "Invalid input length: 1"},
      {"Zm9vY", "Invalid input length: 5"},
      {"Zg", "Invalid padding"},                             // missing padding
      {"Zg=", "Invalid padding"},
      {"Zm8", "Invalid padding"},
      {"Zm9vZg", "Invalid padding"},
      {"Zh==", "Invalid last symbol 104, offset 1."},        // unused bits set
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"Zm9vZm9=", "Invalid last symbol 57, offset 6."},
  };
  for (const auto& [text, message] : cases) {
    Result<std::string> decoded = decodeBase64(text);
    ASSERT_FALSE(decoded.ok()) << text;
    EXPECT_EQ(decoded.error(), CommandError::invalidAssetContents(message)) << text;
  }
}

TEST(Base64, DecodeIntoLeavesTheBufferEmptyOnFailure) {
  std::string out = "old";
  // The text has 50 characters, so 48 are bulk and "!" at 47 fails there, after eleven quads have
  // already put 33 bytes into out.
  EXPECT_FALSE(decodeBase64Into("Zm9vYmFy" "Zm9vYmFy" "Zm9vYmFy" "Zm9vYmFy" "Zm9vYmFy" "Zm9vYmF!==", out).ok());
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(decodeBase64Into("Zm9vYg==", out).ok());
  EXPECT_EQ(out, "foob");
}

}  // namespace
}  // namespace orivex::store
