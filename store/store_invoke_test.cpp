// The store's commands through `orivex-studio invoke`, the way a script or
// the editor's bridge meets them: JSON in, JSON or one error text out.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <random>
#include <thread>

#include "core/json.h"
#include "store/base64.h"
#include "store/test_support_posix.h"

namespace orivex::store {
namespace {

namespace fs = std::filesystem;
using testing::FakeHome;
using testing::readFile;
using testing::writeFile;

Json ok(const FakeHome::Run& run) {
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return Json::parse(run.out);
}

TEST(StoreInvoke, ProjectLifecycle) {
  FakeHome home;
  EXPECT_EQ(ok(home.invoke("get_projects_root_dir", "{}")), home.projects().string());
  EXPECT_EQ(ok(home.invoke("list_projects", "{}")), Json::array());

  const std::string path = ok(home.invoke("create_project_folder", R"({"name":"  Main Hall / Floor 2 "})"));
  EXPECT_EQ(path, (home.projects() / "main-hall-floor-2" / "project.json").string());

  const std::string contents = "{\n  \"name\": \"Main Hall \xE2\x9C\x93\",\n  \"scenes\": [{}, {}]\n}";
  const Json saved = ok(home.invoke("save_project_file", Json{{"request", {{"path", path}, {"contents", contents}}}}.dump()));
  EXPECT_EQ(saved.dump(), Json({{"path", path}, {"contents", contents}}).dump());

  const Json listed = ok(home.invoke("list_projects", "{}"));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["path"], path);
  EXPECT_EQ(listed[0]["name"], "Main Hall \xE2\x9C\x93");
  EXPECT_EQ(listed[0]["sceneCount"], 2);
  EXPECT_GT(listed[0]["updatedAt"].get<std::uint64_t>(), 1600000000u);
  std::vector<std::string> keys;
  for (const auto& item : listed[0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "name", "sceneCount", "updatedAt"}));

  EXPECT_EQ(ok(home.invoke("load_project_file", Json{{"path", path}}.dump()))["contents"], contents);

  const std::string snapshot = (home.projects() / "main-hall-floor-2" / "project.recovery.json").string();
  ok(home.invoke("save_project_file", Json{{"request", {{"path", snapshot}, {"contents", "{}"}}}}.dump()));
  EXPECT_EQ(ok(home.invoke("delete_recovery_file", Json{{"path", snapshot}}.dump())), nullptr);
  EXPECT_FALSE(fs::exists(snapshot));

  EXPECT_EQ(ok(home.invoke("delete_project_folder", Json{{"path", path}}.dump())), nullptr);
  EXPECT_FALSE(fs::exists(home.projects() / "main-hall-floor-2"));
}

TEST(StoreInvoke, AssetsTravelAsBase64ThroughStdinAndFiles) {
  FakeHome home;
  const std::string project = (home.projects() / "tour" / "project.json").string();
  std::string bytes(3 << 20, '\0');  // the JSON text is larger than one command-line argument may be
  std::mt19937 random(11);
  for (char& c : bytes) c = static_cast<char>(random());
  const Json request = {{"request", {{"projectPath", project}, {"fileName", "Lobby 360\xC2\xB0.JPG"},
                                     {"base64Contents", encodeBase64(bytes)}}}};
  writeFile(home.path() / "request.json", request.dump());

  const Json fromStdin = ok(home.run({"invoke", "save_imported_asset", "-"}, home.path() / "request.json"));
  EXPECT_EQ(fromStdin.dump(), Json({{"absolutePath", (home.projects() / "tour" / "assets" / "Lobby_360_.JPG").string()},
                                    {"relativePath", "assets/Lobby_360_.JPG"},
                                    {"sizeBytes", bytes.size()}})
                                  .dump());
  EXPECT_TRUE(readFile(home.projects() / "tour" / "assets" / "Lobby_360_.JPG") == bytes);

  const Json fromFile = ok(home.invoke("save_imported_asset", "@" + (home.path() / "request.json").string()));
  EXPECT_EQ(fromFile, fromStdin);

  // Each invoke is a session of its own that has opened no project folder, so
  // reading back is refused there (the command table test reads back within one session).
  const FakeHome::Run read = home.invoke(
      "read_project_asset", Json{{"request", {{"projectPath", project}, {"relativePath", " assets/Lobby_360_.JPG "}}}}.dump());
  EXPECT_EQ(read.exitCode, 1);
  EXPECT_EQ(read.err, "Filesystem error: Refusing to read outside the project folders opened in this session\n");
  EXPECT_EQ(read.out, "");
}

TEST(StoreInvoke, RefusalsArriveAsOneTextOnStandardError) {
  FakeHome home;
  const std::string project = (home.projects() / "tour" / "project.json").string();
  struct Case {
    std::string name;
    Json args;
    int exitCode;
    std::string err;
  };
  const Case cases[] = {
      {"save_project_file", {{"request", {{"path", "  "}, {"contents", "{}"}}}}, 1, "Project path is empty"},
      {"load_project_file", {{"path", project + " "}}, 1, "Project file must use a .json extension during the MVP"},
      {"delete_project_folder", {{"path", (home.projects() / ".." / "x.json").string()}}, 1,
       "Filesystem error: Refusing to delete a project outside the managed Projects folder"},
      {"delete_recovery_file", {{"path", project}}, 1,
       "Filesystem error: Only recovery snapshots (*.recovery.json) can be deleted this way"},
      {"save_imported_asset", {{"request", {{"projectPath", project}, {"fileName", "a"}, {"base64Contents", "Zm9v\n"}}}}, 1,
       "Invalid imported asset contents: Invalid symbol 10, offset 4."},
      {"read_project_asset", {{"request", {{"projectPath", project}, {"relativePath", "assets/../../../etc/passwd"}}}}, 1,
       "Invalid imported asset contents: Unsafe relative path in export package: assets/../../../etc/passwd"},
      {"save_project_file", {{"request", {{"path", project}}}}, 2,
       "invalid arguments for command save_project_file: missing required field request.contents"},
      {"save_imported_asset", {{"request", {{"projectPath", project}, {"fileName", "a"}, {"base64Contents", 5}}}}, 2,
       "invalid arguments for command save_imported_asset: request.base64Contents must be a string, got number"},
  };
  for (const Case& c : cases) {
    const FakeHome::Run run = home.invoke(c.name, c.args.dump());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << " " << c.args.dump();
    EXPECT_EQ(run.err, c.err + "\n") << c.name;
    EXPECT_EQ(run.out, "");
  }
  // Text that is not UTF-8 is not JSON; the call is refused before any command runs.
  const FakeHome::Run latin1 = home.invoke("create_project_folder", "{\"name\":\"caf\xE9\"}");
  EXPECT_EQ(latin1.exitCode, 2);
  EXPECT_NE(latin1.err.find("The arguments are not valid JSON"), std::string::npos) << latin1.err;
  const FakeHome::Run missingFile = home.invoke("list_projects", "@" + (home.path() / "nope.json").string());
  EXPECT_EQ(missingFile.exitCode, 2);
  EXPECT_FALSE(fs::exists(home.projects() / "caf"));
}

// Arguments that are not usable JSON (numbers beyond a double, broken
// escapes, deep nesting, stray text) are refused with exit 2 and one text,
// whether given inline or on standard input; no command runs.
TEST(StoreInvoke, ArgumentsThatAreNotUsableJsonAreRefused) {
  FakeHome home;
  const std::string deep = "{\"name\":" + std::string(600, '[') + std::string(600, ']') + "}";
  struct Case {
    std::string json;
    std::string err;
  };
  const Case cases[] = {
      {R"({"name":1e999999})", "The arguments are not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e999999'"},
      {R"({"name":-1e400})", "The arguments are not valid JSON: [json.exception.out_of_range.406] number overflow parsing '-1e400'"},
      {R"({"name":"x","n":[1,2,1E+999]})", "The arguments are not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1E+999'"},
      {deep, "The arguments are not valid JSON: the values nest deeper than 512 levels"},
      {R"({"name":"\ud800"})", "The arguments are not valid JSON: [json.exception.parse_error.101]"},
      {R"({"name":"x"} trailing)", "The arguments are not valid JSON: [json.exception.parse_error.101]"},
      {"", "The arguments are not valid JSON: [json.exception.parse_error.101]"},
      {R"({"name":1e308})", "invalid arguments for command create_project_folder: name must be a string, got number"},
  };
  for (const Case& c : cases) {
    writeFile(home.path() / "args.json", c.json);
    for (const FakeHome::Run& run : {home.invoke("create_project_folder", c.json),
                                     home.run({"invoke", "create_project_folder", "-"}, home.path() / "args.json")}) {
      EXPECT_EQ(run.exitCode, 2) << c.json.substr(0, 40) << "\n" << run.err;
      EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.json.substr(0, 40);
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_FALSE(fs::exists(home.projects()) && !fs::is_empty(home.projects()));
}

// Kills saves of a large project file at random moments: project.json must
// always hold either the previous or the new text, whole.
TEST(StoreInvoke, KilledSaveNeverLeavesAPartialProjectFile) {
  FakeHome home;
  const fs::path project = home.projects() / "tour" / "project.json";
  const fs::path requestFile = home.path() / "request.json";
  const auto text = [](std::size_t generation) {
    const char fill = static_cast<char>('a' + generation % 26);
    return "{\"generation\":" + std::to_string(generation) + ",\"padding\":\"" + std::string(4 << 20, fill) + "\"}";
  };
  const auto writeRequest = [&](const std::string& contents) {
    std::string escaped;  // the contents hold quotes and plain ASCII only
    for (char c : contents) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    writeFile(requestFile, R"({"request":{"path":)" + Json(project.string()).dump() + R"(,"contents":")" + escaped + "\"}}");
  };

  // One save that runs to the end sets the range of the moments to kill at.
  std::string current = text(0);
  writeRequest(current);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(home.run({"invoke", "save_project_file", "@" + requestFile.string()}).exitCode, 0);
  const auto saveMicros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(readFile(project) == current);

  // The kill moments spread over twice that time. A machine's pace varies (the timed save may have run
  // slowly), so each save that ends before its kill halves the spread for the next ones: the run goes on
  // until enough saves were cut short, whatever the machine did meanwhile.
  std::mt19937 random(1234);
  auto spread = 2 * saveMicros.count() + 1;
  int killedBeforeTheEnd = 0;
  for (std::size_t generation = 1; generation <= 64 && killedBeforeTheEnd < 6; ++generation) {
    const std::string next = text(generation);
    writeRequest(next);
    const pid_t child = home.start({"invoke", "save_project_file", "@" + requestFile.string()});
    std::this_thread::sleep_for(std::chrono::microseconds(random() % spread));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
      ++killedBeforeTheEnd;
    } else {
      spread = std::max<decltype(spread)>(spread / 2, 1);
    }

    const std::string onDisk = readFile(project);
    ASSERT_TRUE(onDisk == current || onDisk == next)
        << "generation " << generation << ": project.json holds " << onDisk.size() << " bytes";
    current = onDisk;
  }
  // The check is only worth something if saves really were cut short.
  EXPECT_EQ(killedBeforeTheEnd, 6);
}

}  // namespace
}  // namespace orivex::store
