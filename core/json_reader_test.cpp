/*
 * Compares parseJsonFast() with Json::parse on the same texts: valid ones must give equal values,
 * invalid ones must be refused by both. Very deep nesting is the one case here where the two are
 * expected to differ, and a long string must come through whole.
 */
#include "core/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace orivex {
namespace {

// Valid text parses to exactly what the general parser makes, field order and
// number types included.
TEST(ParseJsonFast, MatchesTheGeneralParser) {
  const std::string texts[] = {
      R"({"request":{"projectPath":"/tmp/p.json","fileName":"a b.jpg","base64Contents":"Zm9v"}})",
      R"( [1, -2, 3.5, 1e3, 18446744073709551615, -9223372036854775808, 0, -0.0] )",
      R"({"b":1,"a":[true,false,null,{}],"c":[],"b":2})",
      R"({"esc":"q\" b\\ s\/ \b\f\n\r\t \u00e9 \ud83d\ude00 \u0000","raw":"caf\u00e9 é 😀"})",
      R"("just a string")",
      "\t\r\n{ \"k\" :\n\"v\" }\n",
  };
  for (const std::string& text : texts) {
    std::optional<Json> fast = parseJsonFast(text);
    ASSERT_TRUE(fast.has_value()) << text;
    const Json general = Json::parse(text);
    EXPECT_EQ(*fast, general) << text;
    // Equality counts 1 and 1.0 as the same number, so the dumped texts are compared too.
    EXPECT_EQ(fast->dump(), general.dump()) << text;
  }
}

TEST(ParseJsonFast, RefusesWhatTheGeneralParserRefuses) {
  const std::string texts[] = {
      "", "{", R"({"a":1,})", "[1,]", R"({"a" 1})", "01", "1.", "-", "tru", "nul", R"("open)",
      "\"tab\there\"", R"("\x")", R"("\u12")", R"("\ud800")", R"("\udc00x")", "\"\xFF\"", "\"\xC3\"",
      R"({"a":1} x)", "[1 2]", R"({1:2})",
  };
  for (const std::string& text : texts) {
    EXPECT_FALSE(parseJsonFast(text).has_value()) << text;
    EXPECT_THROW(Json ignored = Json::parse(text), Json::parse_error) << text;
  }
}

TEST(ParseJsonFast, LeavesVeryDeepNestingToTheGeneralParser) {
  // 600 levels exceed the fast parser's limit but not the general one's, so nullopt alone does not
  // prove a text invalid.
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  EXPECT_FALSE(parseJsonFast(deep).has_value());
  EXPECT_NO_THROW(Json ignored = Json::parse(deep));
  const std::string shallow = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(parseJsonFast(shallow).has_value());
}

TEST(ParseJsonFast, CarriesLargeStringsWhole) {
  // 5 MiB is 81920 blocks of 64 plain bytes; the closing quote is then found by the byte loop
  // after them.
  const std::string big(5 << 20, 'A');
  std::optional<Json> parsed = parseJsonFast(R"({"base64Contents":")" + big + R"("})");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ((*parsed)["base64Contents"].get_ref<const std::string&>(), big);
}

}  // namespace
}  // namespace orivex
