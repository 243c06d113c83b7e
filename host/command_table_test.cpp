/*
 * Tests the command table from the caller's side, along with the texts and decoding it relies on.
 * Some tests call the real table built from a default HostEnvironment; the decoding tests use a
 * probe handler or call a record's decode directly. The exact error texts are compared, so
 * rewording one breaks a test here.
 */
#include <gtest/gtest.h>

#include "core/command_records.h"
#include "host/commands.h"

namespace orivex {
namespace {

TEST(CommandTable, GetAppInfoAnswersIdentityInFieldOrder) {
  CommandTable table = makeCommandTable(HostEnvironment{});
  CommandOutcome outcome = table.invoke("get_app_info", Json::object());
  ASSERT_TRUE(outcome.ok()) << outcome.errorText;
  // The whole dump is compared, so the key order counts: sorted keys would put platform before
  // version.
  EXPECT_EQ(outcome.result.dump(), R"({"name":"Orivex Studio","version":"1.3.4","platform":"linux"})");
}

TEST(CommandTable, UnknownCommandIsRefusedByName) {
  CommandTable table = makeCommandTable(HostEnvironment{});
  CommandOutcome outcome = table.invoke("format_disk", Json::object());
  EXPECT_EQ(outcome.status, CommandOutcome::Status::UnknownCommand);
  EXPECT_EQ(outcome.errorText, "Unknown command: format_disk");
}

TEST(CommandErrors, DisplayTexts) {
  EXPECT_EQ(CommandError::emptyProjectPath().displayText(), "Project path is empty");
  EXPECT_EQ(CommandError::notJsonProjectFile().displayText(),
            "Project file must use a .json extension during the MVP");
  EXPECT_EQ(CommandError::filesystem("No space left on device").displayText(),
            "Filesystem error: No space left on device");
  EXPECT_EQ(CommandError::invalidAssetContents("Unsafe file name in export package: ../x").displayText(),
            "Invalid imported asset contents: Unsafe file name in export package: ../x");
}

// Decoding faults name the command and the argument, and the handler never runs.
TEST(ArgumentDecoding, RefusesMissingAndWronglyTypedArguments) {
  struct Case {
    Json args;
    std::string expected;
  };
  // The cases go from the outside in: a missing argument, an argument of the wrong type, a missing
  // field, a field of the wrong type, and last a call whose arguments are not an object at all.
  const Case cases[] = {
      {Json::object(), "invalid arguments for command probe: missing required argument request"},
      {Json{{"request", "text"}}, "invalid arguments for command probe: request must be an object, got string"},
      {Json{{"request", {{"path", "p"}}}},
       "invalid arguments for command probe: missing required field request.contents"},
      {Json{{"request", {{"path", 7}, {"contents", ""}}}},
       "invalid arguments for command probe: request.path must be a string, got number"},
      {Json::array(), "invalid arguments for command probe: the arguments must be an object, got array"},
  };
  for (const Case& c : cases) {
    CommandTable table;
    bool ran = false;
    table.add("probe", [&](const ArgReader& in) -> Result<Json> {
      // The decoded record is not needed. A fault throws here, skips the next line and is caught
      // in invoke, which is why ran stays false.
      ProjectFileRequest::decode(in.object("request"));
      ran = true;
      return Json(nullptr);
    });
    CommandOutcome outcome = table.invoke("probe", c.args);
    EXPECT_EQ(outcome.status, CommandOutcome::Status::BadArguments) << c.args.dump();
    EXPECT_EQ(outcome.errorText, c.expected);
    EXPECT_FALSE(ran);
  }
}

TEST(ArgumentDecoding, ExportRequestDefaultsAndMissingAssets) {
  // Leaves out pluginFiles, removeBranding and createZip, and gives the one asset only a fileName,
  // so each absent field must take its default.
  Json request = {{"destinationDir", "/tmp/x"}, {"projectFileName", "p.json"}, {"projectContents", "{}"},
                  {"playerHtml", "<html>"}, {"assets", Json::array({{{"fileName", "a.jpg"}}})}};
  ExportPackageRequest decoded = ExportPackageRequest::decode(ArgReader("export_project_package", request));
  EXPECT_TRUE(decoded.pluginFiles.empty());
  EXPECT_FALSE(decoded.removeBranding);
  EXPECT_FALSE(decoded.createZip);
  ASSERT_EQ(decoded.assets.size(), 1u);
  EXPECT_EQ(decoded.assets[0].base64Contents, "");
  EXPECT_FALSE(decoded.assets[0].sourcePath.has_value());

  // Unlike pluginFiles, assets has no default. Decoding is called directly here, without invoke
  // around it, so the exception itself reaches the test.
  request.erase("assets");
  EXPECT_THROW(ExportPackageRequest::decode(ArgReader("export_project_package", request)), ArgumentError);
}

TEST(PathText, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(toValidUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xFF escape.
  EXPECT_EQ(toValidUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  // Each byte that fits no valid sequence is replaced by its own U+FFFD, so three bytes give three
  // replacements, and the two bytes of the cut sequence below give two.
  EXPECT_EQ(toValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // encoded surrogate
  EXPECT_EQ(toValidUtf8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // cut short
}

}  // namespace
}  // namespace orivex
