/*
 * Exercises media import from the parsing of a piece's address to the stored or dropped file. The
 * parser tests need only strings. The remaining tests share a fixture with a temporary folder and
 * one Imports object, whose folder check accepts just the "tour" folder. Streamed pieces are
 * mostly written to it directly, while picked files go through the service handler with a fake
 * dialog, whose tokens then start the copies. Listings of the assets folder reveal leftover
 * temporary files as well as missing results.
 */
#include "host/shell/asset_import.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <random>
#include <thread>

#include "store/test_support.h"

namespace orivex::shell {
namespace {

namespace fs = std::filesystem;

// The refused keys below are built from this one: one differs only in its last character, another
// has one character more, so a comparison of a prefix would not pass.
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
// The escapes matter: %2F and %20 decode to the slashes and the space of the path, and %26 to an
// ampersand inside the name. Splitting the arguments after decoding would cut the name at
// "asset-1-x".
const std::string kAddress =
    "orivex://app/host/import?id=imp-1&project=%2Fhome%2Fa%20b%2Fproject.json&name=asset-1-x%26y.jpg&offset=8388608&last=1";

TEST(StreamedImport, ReadsTheArgumentsOfAKeyedPost) {
  Expected<StreamedImportPiece> piece = importPieceOf("POST", kAddress, kKey, kKey);
  ASSERT_TRUE(piece.ok()) << piece.error();
  EXPECT_EQ(piece.value().id, "imp-1");
  EXPECT_EQ(piece.value().projectPath, "/home/a b/project.json");
  EXPECT_EQ(piece.value().fileName, "asset-1-x&y.jpg");
  EXPECT_EQ(piece.value().offset, 8388608u);
  EXPECT_TRUE(piece.value().last);
  // Without a "last" argument the piece counts as one with more to follow.
  Expected<StreamedImportPiece> first =
      importPieceOf("POST", "orivex://app/host/import?id=a&project=p&name=n&offset=0", kKey, kKey);
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(first.value().last);
}

// Another frame or document does not hold the key; nothing but a plain id and a count are taken.
TEST(StreamedImport, RefusesWhatTheEditorDidNotSend) {
  // `rest` completes an address whose other arguments are valid, so a case that uses it can fail
  // only for its host, path, scheme or id.
  const std::string refused(kRefusedCaller), key(kKey);
  const std::string rest = "&project=p&name=n&offset=0";
  const struct {
    std::string method, uri, key, error;
  } cases[] = {
      {"POST", kAddress, "", refused},
      {"POST", kAddress, "0123456789abcdef0123456789abcdee", refused},
      {"POST", kAddress, key + "0", refused},
      {"POST", "orivex://app/host/importer?id=a" + rest, key, refused},
      {"POST", "orivex://other/host/import?id=a" + rest, key, refused},
      {"POST", "orivex-file://localhost/host/import?id=a" + rest, key, refused},
      {"GET", kAddress, key, "An import sends the file's bytes with POST"},
      {"POST", "orivex://app/host/import?id=a&name=n&offset=0", key, "Missing argument 'project'"},
      {"POST", "orivex://app/host/import?project=p&name=n&offset=0", key, "Missing argument 'id'"},
      {"POST", "orivex://app/host/import?id=a&project=p&offset=0", key, "Missing argument 'name'"},
      {"POST", "orivex://app/host/import?id=a&project=p&name=n", key, "Missing argument 'offset'"},
      {"POST", "orivex://app/host/import?id=a'%29;x//" + rest, key, "The import id must be letters, digits and dashes"},
      {"POST", "orivex://app/host/import?id=" + std::string(65, 'a') + rest, key,
       "The import id must be letters, digits and dashes"},
      {"POST", "orivex://app/host/import?id=a&project=p&name=n&offset=-1", key, "The import offset must be a count of bytes"},
      {"POST", "orivex://app/host/import?id=a&project=p&name=n&offset=", key, "The import offset must be a count of bytes"},
  };
  // The error text is compared too, since a request refused for the wrong reason would otherwise
  // pass. The id cases cover quotes and punctuation, and a length of 65 letters; the offset cases
  // cover a sign and an empty value.
  for (const auto& c : cases) {
    Expected<StreamedImportPiece> piece = importPieceOf(c.method, c.uri, c.key, kKey);
    ASSERT_FALSE(piece.ok()) << c.uri;
    EXPECT_EQ(piece.error(), c.error) << c.method << " " << c.uri << " " << c.key;
  }
  // Without a key of its own (a bridge that was never set up), the host takes no import at all.
  EXPECT_FALSE(importPieceOf("POST", kAddress, "", "").ok());
}

// A window whose open dialog answers the paths a test chose.
class FakeDialog : public ShellWindow {
 public:
  // Answers before it returns, on the caller's thread, so `answer` must be set before the service
  // is asked to pick.
  void openFileDialog(const FileDialogRequest& request, std::function<void(std::vector<std::string>)> done) override {
    asked = request;
    done(answer);
  }
  void setTitle(const std::string&) override {}
  void closeWindow() override {}
  void holdCloseRequests(bool) override {}
  void exitProcess(int) override {}
  // Runs the work at once on whichever thread hands it over, so no event loop has to turn for a
  // reply to arrive.
  MainThreadQueue mainThreadQueue() const override {
    return [](std::function<void()> work) { work(); };
  }
  std::vector<std::string> answer;
  // Stays empty until a dialog is requested, which lets a test tell "not asked" from "asked with
  // default options".
  std::optional<FileDialogRequest> asked;
};

// A project folder "tour" the session opened, and the pieces of files written into it.
class RunningImportsTest : public ::testing::Test {
 protected:
  std::string projectPath() const { return (temp_.path() / "tour" / "project.json").string(); }
  fs::path assets() const { return temp_.path() / "tour" / "assets"; }
  // The stored name follows from the id: "video" gives "asset-1-video.mp4". An empty projectPath
  // means the fixture's own project; `this->` is needed because the parameter hides the method of
  // the same name.
  StreamedImportPiece piece(const std::string& id, std::uint64_t offset, bool last, std::string projectPath = {}) const {
    return {id, projectPath.empty() ? this->projectPath() : projectPath, "asset-1-" + id + ".mp4", offset, last};
  }
  // A missing folder counts as empty, because iterating over it would throw. The names are sorted
  // since directory order is unspecified, and temporary files are listed too, so an exact
  // comparison also proves that none is left.
  std::vector<std::string> assetNames() const {
    std::vector<std::string> names;
    if (!fs::exists(assets())) return names;
    for (const auto& entry : fs::directory_iterator(assets())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Must stay declared before all_: members are destroyed in reverse order, so the imports are
  // closed before the temporary folder goes away, and the folder check can still read its path.
  store::testing::TempDir temp_;
  // Compares paths as text, without resolving links or "..", so only this exact spelling of the
  // folder is accepted.
  Imports all_{[this](const fs::path& folder) { return folder == temp_.path() / "tour"; }};
  // Refers into all_, so streamed writes and the service's operations act on the same set of
  // running imports.
  RunningImports& imports_ = all_.pieces;
};

// 3007 bytes in steps of 1000 give pieces at offsets 0, 1000, 2000 and 3000, the last one holding
// 7 bytes.
TEST_F(RunningImportsTest, PiecesMakeTheFileOnlyAfterTheLast) {
  std::string bytes(3 * 1000 + 7, '\0');
  // A fixed seed gives the same bytes on every run, and random values include zeros and non-text
  // bytes that must survive unchanged.
  std::mt19937 random(9);
  for (char& c : bytes) c = static_cast<char>(random());
  for (std::uint64_t offset = 0; offset < bytes.size(); offset += 1000) {
    // At offset 2000 the piece ends at 3000, short of 3007, so one more follows; at 3000 the sum
    // is 4000 and the piece is the last. substr then shortens it to the bytes that remain.
    const bool last = offset + 1000 >= bytes.size();
    Result<Json> answer = imports_.write(piece("video", offset, last), std::string_view(bytes).substr(offset, 1000));
    ASSERT_TRUE(answer.ok()) << answer.error().displayText();
    if (!last) {
      // The extra parentheses keep the comma inside the braces from splitting the macro's
      // arguments.
      EXPECT_EQ(answer.value(), (Json{{"written", offset + 1000}}));
      EXPECT_FALSE(fs::exists(assets() / "asset-1-video.mp4")) << "the file appears only when complete";
    } else {
      EXPECT_EQ(answer.value()["relativePath"], "assets/asset-1-video.mp4");
      EXPECT_EQ(answer.value()["sizeBytes"], bytes.size());
    }
  }
  // Compared inside EXPECT_TRUE so that a failure does not print thousands of binary bytes.
  EXPECT_TRUE(store::testing::readFile(assets() / "asset-1-video.mp4") == bytes);
  EXPECT_EQ(assetNames(), std::vector<std::string>{"asset-1-video.mp4"});
  EXPECT_EQ(imports_.size(), 0u);
}

// A cancel, a piece that does not follow on, a piece after a cancel, and a restart of the same id
// all leave no partial file behind.
TEST_F(RunningImportsTest, CancelledOrBrokenImportsLeaveNoPartialFile) {
  ASSERT_TRUE(imports_.write(piece("a", 0, false), "first piece").ok());
  EXPECT_TRUE(imports_.cancel("a"));
  EXPECT_FALSE(imports_.cancel("a"));
  // "first piece" is 11 bytes long, so offset 11 would have continued it correctly; the refusal
  // can only come from the cancel.
  Result<Json> late = imports_.write(piece("a", 11, true), "rest");
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().displayText(), "Filesystem error: The import was cancelled");

  ASSERT_TRUE(imports_.write(piece("b", 0, false), "0123456789").ok());
  // Ten bytes are written, so a piece at 20 would leave a hole of ten.
  Result<Json> gap = imports_.write(piece("b", 20, true), "x");
  ASSERT_FALSE(gap.ok());
  EXPECT_EQ(gap.error().displayText(), "Filesystem error: A piece of the imported file went missing");
  // Offset 10 is where the written bytes ended, yet it is refused too: the gap dropped the whole
  // import, not just the one piece.
  EXPECT_FALSE(imports_.write(piece("b", 10, true), "x").ok()) << "a broken import is gone";

  ASSERT_TRUE(imports_.write(piece("c", 0, false), "stale").ok());
  // Offset 0 starts over instead of appending, so the file holds "fresh" alone and nothing of
  // "stale".
  ASSERT_TRUE(imports_.write(piece("c", 0, true), "fresh").ok()) << "a page that reloads starts its ids again";
  EXPECT_EQ(store::testing::readFile(assets() / "asset-1-c.mp4"), "fresh");
  EXPECT_EQ(assetNames(), std::vector<std::string>{"asset-1-c.mp4"});
  EXPECT_EQ(imports_.size(), 0u);

  BridgeReply reply;
  FakeDialog window;
  ServiceHandler service = importService(window, all_);
  ASSERT_TRUE(imports_.write(piece("d", 0, false), "x").ok());
  // The reply is read on the next line without waiting, which relies on "cancel" answering before
  // the call returns.
  service("cancel", Json{{"id", "d"}}, [&reply](BridgeReply r) { reply = std::move(r); });
  EXPECT_EQ(reply.result, Json("Filesystem error: The import was cancelled"));
  EXPECT_EQ(imports_.size(), 0u);
  service("pause", Json{{"id", "d"}}, [&reply](BridgeReply r) { reply = std::move(r); });
  EXPECT_EQ(reply.error, "Unknown operation: import.pause");
  EXPECT_EQ(assetNames(), std::vector<std::string>{"asset-1-c.mp4"});
}

// A page-supplied project path outside the folders this session opened writes nothing anywhere.
TEST_F(RunningImportsTest, RefusesFoldersTheSessionDidNotOpen) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  // The second spelling begins with the opened folder and leaves it through "..", so a check of
  // the path's beginning alone would let it through.
  for (const std::string& path : {(elsewhere / "project.json").string(), (temp_.path() / "tour" / ".." / "elsewhere" / "project.json").string()}) {
    // One piece that is both first and last would store a complete file if the folder were
    // accepted.
    Result<Json> refused = imports_.write(piece("x", 0, true, path), "bytes");
    ASSERT_FALSE(refused.ok()) << path;
    EXPECT_EQ(refused.error().displayText(),
              "Filesystem error: Refusing to write outside the project folders opened in this session");
  }
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_EQ(imports_.size(), 0u);
}

// The studio closing mid-import drops the unfinished file and takes no further piece.
TEST_F(RunningImportsTest, ClosingDropsUnfinishedImports) {
  ASSERT_TRUE(imports_.write(piece("a", 0, false), "first piece").ok());
  // Makes sure there is something to drop; without it the empty listing after close() would prove
  // nothing.
  ASSERT_FALSE(assetNames().empty()) << "the unfinished file is being written";
  imports_.close();
  EXPECT_TRUE(assetNames().empty());
  // The first refusal is for a piece that would have continued correctly at byte 11, the second
  // for a complete new import under another id.
  EXPECT_FALSE(imports_.write(piece("a", 11, true), "rest").ok());
  EXPECT_FALSE(imports_.write(piece("b", 0, true), "whole").ok());
  EXPECT_TRUE(assetNames().empty());
}

// Files picked in the window's dialog, copied by the path only the host knows.
class PathImportsTest : public RunningImportsTest {
 protected:
  // Lies outside "tour", so the source of a copy need not be in a folder the session opened.
  fs::path pickedFolder() const { return temp_.path() / "picked"; }
  // Calls the service and waits for its answer (a copy answers from its own thread).
  BridgeReply call(const std::string& op, Json args) {
    // The callback holds a reference to this local promise, so the function has to block until the
    // answer is set. An operation that gave no answer would hang the test here.
    std::promise<BridgeReply> answer;
    service_(op, args, [&answer](BridgeReply reply) { answer.set_value(std::move(reply)); });
    return answer.get_future().get();
  }
  // Picks the files in the dialog; answers the page's descriptions of them.
  Json pick(std::vector<std::string> paths) {
    dialog_.answer = std::move(paths);
    BridgeReply reply = call("pick", Json{{"options", {{"title", "Add media"}, {"multiple", true}}}});
    EXPECT_TRUE(reply.ok) << reply.error;
    return reply.result;
  }
  BridgeReply copy(const std::string& id, const std::string& token, const std::string& fileName = "asset-1-pano.jpg") {
    return call("copy", Json{{"id", id}, {"token", token}, {"projectPath", projectPath()}, {"fileName", fileName}});
  }
  // Declared before service_, which is built with a reference to it and is destroyed first.
  FakeDialog dialog_;
  ServiceHandler service_ = importService(dialog_, all_);
};

// The page learns a token, a name, a size and a type, never the path; the copy holds the same bytes.
TEST_F(PathImportsTest, CopiesAPickedFileByItsToken) {
  // 3 MiB and 5 bytes, 3145733 in all, so a copy working in power-of-two blocks also has to handle
  // a short tail.
  std::string bytes(3 * (1 << 20) + 5, '\0');
  std::mt19937 random(3);
  for (char& c : bytes) c = static_cast<char>(random());
  // The space and the upper-case extension are deliberate test input: the name must come back
  // unchanged, and the type must still be found.
  store::testing::writeFile(pickedFolder() / "Lobby 360.JPG", bytes);
  store::testing::writeFile(pickedFolder() / "notes", "x");
  Json files = pick({(pickedFolder() / "Lobby 360.JPG").string(), (pickedFolder() / "notes").string()});
  ASSERT_TRUE(dialog_.asked && dialog_.asked->multiple);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]["name"], "Lobby 360.JPG");
  EXPECT_EQ(files[0]["size"], bytes.size());
  EXPECT_EQ(files[0]["type"], "image/jpeg");
  EXPECT_EQ(files[1]["type"], "") << "an unknown type is left empty, as a browser leaves it";
  EXPECT_EQ(files.dump().find(pickedFolder().string()), std::string::npos) << "no path reaches the page";
  EXPECT_NE(files[0]["token"], files[1]["token"]);

  BridgeReply saved = copy("import-1", files[0]["token"]);
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(saved.result["relativePath"], "assets/asset-1-pano.jpg");
  EXPECT_EQ(saved.result["sizeBytes"], bytes.size());
  EXPECT_TRUE(store::testing::readFile(assets() / "asset-1-pano.jpg") == bytes);
  EXPECT_EQ(call("progress", Json{{"id", "import-1"}}).result, Json(nullptr)) << "a finished copy is no longer running";
  EXPECT_EQ(assetNames(), std::vector<std::string>{"asset-1-pano.jpg"});

  // A stored file the page refuses is removed, once; no other file can be removed this way.
  store::testing::writeFile(assets() / "asset-0-kept.jpg", "kept");
  // Three paths no copy reported: a neighbour in the same folder, a picked source, and the stored
  // file itself spelled with "..". The last shows that a path must match the reported text, not
  // merely lead to the same file.
  for (const std::string& other : {(assets() / "asset-0-kept.jpg").string(), (pickedFolder() / "notes").string(),
                                   (assets() / ".." / "assets" / "asset-1-pano.jpg").string()}) {
    EXPECT_EQ(call("discard", Json{{"path", other}}).result, Json(false)) << other;
  }
  // The page hands back the absolutePath from the copy's answer; the first discard also forgets
  // the path, so the second answers false.
  EXPECT_EQ(call("discard", Json{{"path", saved.result["absolutePath"]}}).result, Json(true));
  EXPECT_EQ(call("discard", Json{{"path", saved.result["absolutePath"]}}).result, Json(false));
  EXPECT_EQ(assetNames(), std::vector<std::string>{"asset-0-kept.jpg"});
  EXPECT_TRUE(fs::exists(pickedFolder() / "notes"));
}

// Only a token the dialog gave opens a file: a path, an unknown token or a missing argument is refused,
// and so is a project folder the session did not open; a picked link, folder, FIFO or device is not read.
TEST_F(PathImportsTest, RefusesWhatTheAuthorDidNotPick) {
  store::testing::writeFile(pickedFolder() / "real.jpg", "picture");
  fs::create_symlink(pickedFolder() / "real.jpg", pickedFolder() / "link.jpg");
  // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero has no end,
  // so a copy that simply opened and read its source would hang here.
  ASSERT_EQ(::mkfifo((pickedFolder() / "fifo.jpg").c_str(), 0600), 0);
  Json files = pick({(pickedFolder() / "link.jpg").string(), (pickedFolder() / "fifo.jpg").string(), "/dev/zero",
                     pickedFolder().string()});
  // Picking describes even these entries; the refusal comes only when the copy is asked for.
  ASSERT_EQ(files.size(), 4u);
  for (const Json& file : files) {
    // The same id is used for the four copies in turn, so a failed copy must release its id for
    // the next one.
    BridgeReply refused = copy("import-x", file["token"]);
    ASSERT_FALSE(refused.ok) << file;
    EXPECT_EQ(refused.error, "Filesystem error: Not a regular file") << file;
  }

  const std::string notPicked = "Filesystem error: Only a file picked in the studio's own dialog can be imported by its path";
  // real.jpg exists and is readable, but only the link to it was picked, so its path is refused
  // for not being a token. The other two are a well-formed token that was not handed out and an
  // empty one.
  for (const std::string& token : {(pickedFolder() / "real.jpg").string(), std::string("0123456789abcdef0123456789abcdef"),
                                   std::string()}) {
    BridgeReply refused = copy("import-y", token);
    ASSERT_FALSE(refused.ok) << token;
    EXPECT_EQ(refused.error, notPicked) << token;
  }
  // Leaving the argument out is reported differently from passing an empty token.
  BridgeReply noToken = call("copy", Json{{"id", "i"}, {"projectPath", projectPath()}, {"fileName", "n"}});
  EXPECT_EQ(noToken.error, "Missing argument 'token'");

  // The file is properly picked this time, leaving the project folder as the only reason to
  // refuse.
  Json real = pick({(pickedFolder() / "real.jpg").string()});
  BridgeReply elsewhere = call("copy", Json{{"id", "import-z"}, {"token", real[0]["token"]},
                                            {"projectPath", (temp_.path() / "elsewhere" / "project.json").string()},
                                            {"fileName", "pic.jpg"}});
  ASSERT_FALSE(elsewhere.ok);
  EXPECT_EQ(elsewhere.error, "Filesystem error: Refusing to write outside the project folders opened in this session");
  EXPECT_FALSE(fs::exists(temp_.path() / "elsewhere"));
  // Passes whether the assets folder was never created or exists empty.
  EXPECT_FALSE(fs::exists(assets()) && !assetNames().empty());
}

// A copy held before its first byte is cancelled (by the page, or by the studio closing): it fails as
// cancelled, and neither the file nor a temporary file is left.
TEST_F(PathImportsTest, CancelledOrClosedCopiesLeaveNoFile) {
  store::testing::writeFile(pickedFolder() / "video.mp4", std::string(3 << 20, 'v'));
  for (const bool closing : {false, true}) {
    std::promise<void> go;
    // The folder check below waits on this, which holds the copy's thread before any byte is
    // written. Until go is set, the copy cannot finish and close() cannot return.
    std::shared_future<void> released = go.get_future().share();
    // Must outlive `copies`, which keeps a reference to it; being declared first, it is destroyed
    // after it.
    PickedFiles picked;
    std::string token = picked.remember(pickedFolder() / "video.mp4")["token"];
    PathImports copies(picked, [&](const fs::path& folder) {
      released.wait();
      return folder == temp_.path() / "tour";
    });
    std::promise<Result<Json>> finished;
    ASSERT_TRUE(copies.start("import-1", token, projectPath(), "asset-1-video.mp4",
                             [&finished](Result<Json> saved) { finished.set_value(std::move(saved)); }).ok());
    // The first copy is still held at its folder check, so its id is taken. A refused start does
    // not call its callback, which can therefore be empty.
    EXPECT_FALSE(copies.start("import-1", token, projectPath(), "again.mp4", [](Result<Json>) {}).ok())
        << "one copy per id at a time";
    // Zero, not an empty optional: the copy is registered as running although nothing is written
    // yet.
    EXPECT_EQ(copies.written("import-1"), std::uint64_t{0});
    std::thread closer;
    if (closing) {
      // close() waits for the copy's thread, which waits for go, so calling it on this thread
      // would deadlock.
      closer = std::thread([&copies] { copies.close(); });
      while (copies.written("import-1")) std::this_thread::yield();  // close() has cancelled it
    } else {
      // Only asks the copy to stop and returns without waiting; the copy notices once it is
      // released.
      EXPECT_TRUE(copies.cancel("import-1"));
    }
    go.set_value();
    Result<Json> saved = finished.get_future().get();
    // Joined before the assertions that may leave the test, because destroying a joinable
    // std::thread ends the process.
    if (closer.joinable()) closer.join();
    ASSERT_FALSE(saved.ok()) << closing;
    EXPECT_EQ(saved.error().displayText(), "Filesystem error: The import was cancelled") << closing;
    EXPECT_TRUE(assetNames().empty()) << closing;
    if (closing) {
      // A new id and a valid token, so only the earlier close() can be the reason for the refusal.
      EXPECT_FALSE(copies.start("import-2", token, projectPath(), "late.mp4", [](Result<Json>) {}).ok());
    }
  }
}

}  // namespace
}  // namespace orivex::shell
