// The tours service over real loopback HTTP, on each database the records can live in; the executable
// is run for its command line.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <regex>
#include <set>

#include "services/tours/service_fixture.h"

// Drives the service as an editor and a visitor would, then compares what they see with what the
// records and the blob store hold. A typical test creates a tour, which yields its id, link and
// owner key, asks which contents are missing, uploads them, publishes the list of paths, hashes
// and sizes, and visits the link. Where HTTP cannot bring about a state, the test changes
// `records` or `blobs` directly. Tests needing other options stop the fixture's service before
// starting another. The command line is tested through ServiceProcess, which hands this process's
// `environ` to the child.
extern char** environ;

namespace orivex::tours {
namespace {

using namespace orivex::tours::servicetest;
namespace fs = std::filesystem;

// The whole body is compared, so an open service must not send a "message" or any other extra
// field. The 1000 and 2500 byte limits are the ones the later size tests count with.
TEST_P(ToursServiceTest, StatusReportsThatPublishingIsOpenWithItsLimits) {
  auto res = client->Get("/api/v1/status");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(Json::parse(res->body),
            Json::parse(R"({"publishing":true,"limits":{"maxFileBytes":1000,"maxTourBytes":2500}})"));
}

// The configured message comes back in two places: as "message" in the status, which itself still
// answers 200, and as the "error" of a refused creation. The code "paused" tells this 503 from
// others.
TEST_P(ToursServiceTest, PausedServiceSaysWhyAndRefusesPublishing) {
  stopService();
  ServiceOptions paused = options();
  paused.pausedMessage = "Back at noon.";
  start(paused);
  auto status = client->Get("/api/v1/status");
  ASSERT_TRUE(status);
  EXPECT_EQ(Json::parse(status->body)["publishing"], false);
  EXPECT_EQ(Json::parse(status->body)["message"], "Back at noon.");
  auto created = post("/api/v1/tours", {{"title", "T"}, {"slug", "lobby"}, {"installId", "i"}, {"addCode", true}});
  ASSERT_TRUE(created);
  EXPECT_EQ(created->status, 503);
  EXPECT_EQ(Json::parse(created->body), Json::parse(R"({"error":"Back at noon.","code":"paused"})"));
}

TEST_P(ToursServiceTest, CreatingATourAddsAUniqueCodeToItsLink) {
  const Tour first = create("cafe-zurich");
  const Tour second = create("cafe-zurich");
  // regex_match must cover the whole slug, so exactly five characters follow the last dash. The
  // class leaves out the digits 0 and 1.
  EXPECT_TRUE(std::regex_match(first.slug, std::regex("cafe-zurich-[a-z2-9]{5}"))) << first.slug;
  EXPECT_NE(first.slug, second.slug);
  EXPECT_NE(first.id, second.id);
  EXPECT_NE(first.key, second.key);
  EXPECT_EQ(first.url, service->baseUrl() + "/" + first.slug + "/");
  // Only the key's hash is kept.
  EXPECT_EQ(records->find(first.id)->ownerKeyHash, sha256Hex(first.key));

  auto info = client->Get(("/api/v1/tours/" + first.id).c_str(), keyed(first.key));
  ASSERT_TRUE(info);
  const Json tour = Json::parse(info->body);
  EXPECT_EQ(tour["status"], "unpublished");
  EXPECT_EQ(tour["url"], first.url);
  // UTC with exactly three digits of milliseconds, the same shape as the time given to
  // `records->remove` in the removal test.
  EXPECT_TRUE(std::regex_match(tour["updatedAt"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
}

// The length limits leave room for the code: 42 characters, a dash and 5 more make 48, the limit
// quoted when no code is asked for. Hence 43 letters are refused with a code and 49 without.
// "Admin" fails on its capital letter, not as a reserved name; only the lowercase form gets the
// reserved message.
TEST_P(ToursServiceTest, CreatingRefusesBadLinkNamesAndNeverGivesOneWithoutItsCode) {
  const std::pair<Json, std::string> cases[] = {
      {{{"slug", "ab"}}, "Use at least 3 letters or numbers."},
      {{{"slug", "Admin"}}, "Use only letters, numbers and dashes."},
      {{{"slug", "admin"}}, "That name is reserved. Try another."},
      {{{"slug", "a b"}}, "Use only letters, numbers and dashes."},
      {{{"slug", std::string(43, 'a')}}, "Use at most 42 characters."},
      {{{"slug", std::string(49, 'a')}, {"addCode", false}}, "Use at most 48 characters."},
  };
  for (const auto& [body, message] : cases) {
    auto res = post("/api/v1/tours", body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << body;
    EXPECT_EQ(Json::parse(res->body), Json({{"error", message}, {"code", "invalid_slug"}})) << body;
  }
  // Asking for the exact name still gets a code, a different one each time.
  std::set<std::string> given;
  // Two rounds with the same name: the set drops equal slugs, so a size of 2 shows that both the
  // names and their codes differ.
  for (int i = 0; i < 2; ++i) {
    auto exact = post("/api/v1/tours", {{"slug", "our-museum"}, {"addCode", false}});
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->status, 201);
    given.insert(Json::parse(exact->body)["slug"].get<std::string>());
  }
  EXPECT_EQ(given.size(), 2u);
  for (const std::string& slug : given) EXPECT_TRUE(std::regex_match(slug, std::regex("our-museum-[a-z2-9]{5}"))) << slug;
  // A body that is cut off must be answered as a client error, not end in a server failure.
  auto notJson = client->Post("/api/v1/tours", "{", "application/json");
  ASSERT_TRUE(notJson);
  EXPECT_EQ(notJson->status, 400);
}

TEST_P(ToursServiceTest, PublishesServesTakesOfflineAndBringsTheSameLinkBack) {
  const Tour tour = create();
  const std::vector<File> files = {{"index.html", "<!doctype html><title>Lobby</title>"},
                                   {"assets/asset-1-Lobby photo.jpg", std::string("\xFF\xD8\xFF\xE0 jpeg", 9)},
                                   {"assets/copy.jpg", std::string("\xFF\xD8\xFF\xE0 jpeg", 9)}};
  // The same contents are asked for once.
  EXPECT_EQ(missing(tour, files), (std::vector<std::string>{sha256Hex(files[0].bytes), sha256Hex(files[1].bytes)}));
  // From here the three listed paths rest on two contents, because the picture and its copy have
  // the same bytes and contents are stored under their hash.
  publishAll(tour, files);
  EXPECT_TRUE(missing(tour, files).empty());
  EXPECT_EQ(storedContents(), 2u);

  auto page = client->Get(("/" + tour.slug + "/").c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, files[0].bytes);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  // The published path contains a plain space. The request carries it as %20, so the service has
  // to decode the address before looking up the path.
  auto picture = client->Get(("/" + tour.slug + "/assets/asset-1-Lobby%20photo.jpg").c_str());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->body, files[1].bytes);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
  // Both ends of a byte range count, so 0-3 is four bytes, matching substr(0, 4).
  auto part = client->Get(("/" + tour.slug + "/assets/copy.jpg").c_str(), {{"Range", "bytes=0-3"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, files[1].bytes.substr(0, 4));
  // The ETag came from the tour's bare "/" address and is sent back for index.html. Both addresses
  // serve the same content and must therefore agree on its tag.
  auto unchanged = client->Get(("/" + tour.slug + "/index.html").c_str(),
                               {{"If-None-Match", page->get_header_value("ETag")}});
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->status, 304);
  // Without the trailing slash, a browser would resolve the page's relative links against the root
  // instead of the tour. The Location is relative as well: "slug/" seen from "/slug" leads to
  // "/slug/".
  auto bare = client->Get(("/" + tour.slug).c_str());
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 301);
  EXPECT_EQ(bare->get_header_value("Location"), tour.slug + "/");

  // DELETE with the owner's key only takes the tour offline. The record, the slug and the contents
  // stay, which is what the rest of the test builds on: visitors get 410 while the owner can still
  // read the status and publish again.
  auto offline = client->Delete(("/api/v1/tours/" + tour.id).c_str(), keyed(tour.key));
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->status, 200);
  EXPECT_EQ(Json::parse(offline->body)["status"], "offline");
  EXPECT_EQ(visit("/" + tour.slug + "/").first, 410);
  EXPECT_EQ(visit("/" + tour.slug + "/assets/copy.jpg").first, 410);
  // Not kept by browsers: the link works again as soon as the tour is published again.
  auto gone = client->Get(("/" + tour.slug + "/").c_str());
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->get_header_value("Cache-Control"), "no-cache");
  auto info = client->Get(("/api/v1/tours/" + tour.id).c_str(), keyed(tour.key));
  ASSERT_TRUE(info);
  EXPECT_EQ(Json::parse(info->body)["status"], "offline");

  // Publishing again needs no upload: the files are still there.
  EXPECT_TRUE(missing(tour, files).empty());
  auto again = post("/api/v1/tours/" + tour.id + "/publish", {{"title", "Lobby, renovated"}, {"files", listOf(files)}}, keyed(tour.key));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(Json::parse(again->body)["status"], "live");
  EXPECT_EQ(Json::parse(again->body)["title"], "Lobby, renovated");
  EXPECT_EQ(Json::parse(again->body)["url"], tour.url);
  // The old address serves the page again, although this request changed the title. The slug is
  // fixed at creation and does not follow the title.
  EXPECT_EQ(visit("/" + tour.slug + "/"), std::make_pair(200, files[0].bytes));
}

TEST_P(ToursServiceTest, AHalfFinishedPublicationChangesNothingVisitorsSee) {
  const Tour tour = create();
  const File oldPicture{"assets/a.jpg", "old picture"};
  const File newPicture{"assets/a.jpg", "new picture"};
  publishAll(tour, {{"index.html", "v1"}, oldPicture});
  // Uploading stores a content under its hash but touches no published path, so the new picture
  // can wait beside the old one.
  ASSERT_EQ(upload(tour, sha256Hex(newPicture.bytes), newPicture.bytes)->status, 200);
  // Uploaded but not published: visitors still get the old file.
  EXPECT_EQ(visit("/" + tour.slug + "/assets/a.jpg").second, oldPicture.bytes);
  // A publication refused part-way (a file not uploaded) changes nothing either.
  auto refused = publish(tour, {{"index.html", "v2"}, newPicture});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 409);
  // Only "v2" is reported, because the new picture was already uploaded above. The list names
  // exactly what still has to be sent.
  EXPECT_EQ(Json::parse(refused->body)["missing"], Json::array({sha256Hex("v2")}));
  EXPECT_EQ(visit("/" + tour.slug + "/").second, "v1");
  EXPECT_EQ(visit("/" + tour.slug + "/assets/a.jpg").second, oldPicture.bytes);

  // Once this publication succeeds, "v1" and the old picture belong to no tour and are deleted.
  // That leaves "v2" and the new picture, the two contents counted below.
  publishAll(tour, {{"index.html", "v2"}, newPicture});
  EXPECT_EQ(visit("/" + tour.slug + "/").second, "v2");
  EXPECT_EQ(visit("/" + tour.slug + "/assets/a.jpg").second, newPicture.bytes);
  // Contents no publication uses any more are removed.
  EXPECT_EQ(storedContents(), 2u);
  EXPECT_FALSE(blobs->has(sha256Hex(oldPicture.bytes)));
}

TEST_P(ToursServiceTest, ARefusedBodyDoesNotSpoilTheNextRequestOnTheSameConnection) {
  const Tour tour = create();
  client->set_keep_alive(true);
  // Far above the 1000 byte file limit, so a refusal can come while much of the body is still
  // unread.
  const std::string body(300000, 'x');
  // Kept as functions so that each refusal is sent right before its follow-up request. They cover
  // a wrong key, an unknown tour, and a publish request with no key at all.
  const std::vector<std::function<httplib::Result()>> refusals = {
      [&] { return client->Put(("/api/v1/tours/" + tour.id + "/blobs/" + sha256Hex(body)).c_str(), keyed("wrong"), body, "application/octet-stream"); },
      [&] { return client->Put(("/api/v1/tours/nosuchtour/blobs/" + sha256Hex(body)).c_str(), keyed(tour.key), body, "application/octet-stream"); },
      [&] { return client->Post(("/api/v1/tours/" + tour.id + "/publish").c_str(), body, "application/json"); },
  };
  for (const auto& refuse : refusals) {
    auto refused = refuse();
    ASSERT_TRUE(refused);
    EXPECT_GE(refused->status, 400);
    // On a connection kept open, unread body bytes would be taken for the start of the next
    // request. Announcing the close makes the client open a fresh connection for the status
    // request that follows.
    EXPECT_EQ(refused->get_header_value("Connection"), "close");
    auto next = client->Get("/api/v1/status");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
  }
}

TEST_P(ToursServiceTest, OnePublicationAtATimePerTour) {
  const Tour tour = create();
  const Tour other = create();
  const std::vector<File> files = {{"index.html", "page"}};
  ASSERT_EQ(upload(tour, sha256Hex("page"), "page")->status, 200);
  ASSERT_EQ(upload(other, sha256Hex("page"), "page")->status, 200);
  // Claims are timed in whole seconds since the Unix epoch, so the lease below ends 60 seconds
  // from now.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Taking the claim directly stands for a publication still at work, without having to time two
  // real requests against each other.
  ASSERT_TRUE(records->claimPublication(tour.id, now, now + 60));
  auto busy = publish(tour, files);
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->status, 409);
  EXPECT_EQ(apiCode(busy), "publication_running");
  // The claim belongs to one tour; another tour publishes freely in the meantime, even with the
  // same content.
  EXPECT_EQ(publish(other, files)->status, 200);
  records->releasePublication(tour.id);
  EXPECT_EQ(publish(tour, files)->status, 200);
  // A claim left behind by a stopped publication ends with its lease.
  ASSERT_TRUE(records->claimPublication(tour.id, now - 120, now - 60));
  // The lease ended a minute before `now`, so the service may take the claim over. That the
  // assertion above could claim at all also shows that the publication before it had given its own
  // claim back.
  EXPECT_EQ(publish(tour, files)->status, 200);
}

TEST_P(ToursServiceTest, ARemovedTourIsGoneForItsOwnerAndItsVisitors) {
  const Tour tour = create();
  const Tour kept = create();
  publishAll(tour, {{"index.html", "removed page"}, {"assets/shared.jpg", "shared"}});
  publishAll(kept, {{"index.html", "kept page"}, {"assets/shared.jpg", "shared"}});
  // `remove` updates the records and returns the hashes no other tour uses; deleting those
  // contents is left to the caller. Here that is the hash of "removed page" but not that of
  // "shared", which the kept tour still lists.
  for (const std::string& unused : records->remove(tour.id, "Removed after a report.", "2026-01-01T00:00:00.000Z")) blobs->remove(unused);
  const std::string base = "/api/v1/tours/" + tour.id;
  // httplib::Result can be moved but not copied, so the answers are pushed one by one instead of
  // being given in an initializer list.
  std::vector<httplib::Result> answers;
  answers.push_back(client->Get(base.c_str(), keyed(tour.key)));
  answers.push_back(client->Delete(base.c_str(), keyed(tour.key)));
  // Publishing again must not revive a removed tour. This is the difference from a tour its owner
  // took offline, which the same request brings back.
  answers.push_back(publish(tour, {{"index.html", "removed page"}}));
  for (const httplib::Result& res : answers) {
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 410);
    EXPECT_EQ(Json::parse(res->body), Json::parse(R"({"error":"Removed after a report.","code":"gone"})"));
  }
  // Only its owner learns the reason.
  EXPECT_EQ(client->Get(base.c_str(), keyed(kept.key))->status, 403);
  EXPECT_EQ(visit("/" + tour.slug + "/").first, 410);
  EXPECT_EQ(visit("/" + tour.slug + "/assets/shared.jpg").first, 410);
  // Its own contents are deleted; a content another tour uses stays.
  EXPECT_FALSE(blobs->has(sha256Hex("removed page")));
  EXPECT_EQ(visit("/" + kept.slug + "/assets/shared.jpg"), std::make_pair(200, std::string("shared")));
}

TEST_P(ToursServiceTest, EveryTourRequestNeedsItsOwnKey) {
  const Tour tour = create();
  const Tour other = create();
  // A real page with its true hash, so that the requests below have nothing wrong with them but
  // the key.
  const File page{"index.html", "page"};
  const std::string hash = sha256Hex(page.bytes);
  const std::string base = "/api/v1/tours/" + tour.id;
  using Send = std::function<httplib::Result(const httplib::Headers&)>;
  // Each entry takes its headers as an argument, so all five requests run with all six keys, 30
  // combinations in total.
  const std::pair<std::string, Send> requests[] = {
      {"GET", [&](const httplib::Headers& h) { return client->Get(base.c_str(), h); }},
      {"DELETE", [&](const httplib::Headers& h) { return client->Delete(base.c_str(), h); }},
      {"check", [&](const httplib::Headers& h) { return post(base + "/check", {{"files", listOf({page})}}, h); }},
      {"blob", [&](const httplib::Headers& h) { return client->Put((base + "/blobs/" + hash).c_str(), h, page.bytes, "application/octet-stream"); }},
      {"publish", [&](const httplib::Headers& h) { return post(base + "/publish", {{"files", listOf({page})}}, h); }},
  };
  // A missing or malformed bearer key gives 401, while a well-formed key that does not belong to
  // this tour gives 403. The last case sends the stored hash itself: the service must hash what it
  // receives before comparing, so reading the records does not yield a usable key.
  const std::tuple<std::string, httplib::Headers, int, std::string> keys[] = {
      {"no key", {}, 401, "unauthorized"},
      {"not bearer", {{"Authorization", "Basic " + tour.key}}, 401, "unauthorized"},
      {"empty bearer", {{"Authorization", "Bearer "}}, 401, "unauthorized"},
      {"wrong key", keyed(std::string(64, '0')), 403, "forbidden"},
      {"other tour's key", keyed(other.key), 403, "forbidden"},
      {"key's hash", keyed(sha256Hex(tour.key)), 403, "forbidden"},
  };
  for (const auto& [name, send] : requests) {
    for (const auto& [keyName, headers, status, code] : keys) {
      auto res = send(headers);
      ASSERT_TRUE(res) << name << " " << keyName;
      EXPECT_EQ(res->status, status) << name << " " << keyName;
      EXPECT_EQ(apiCode(res), code) << name << " " << keyName;
    }
  }
  // One of the refused uploads carried valid bytes under their right hash. A store that is still
  // empty shows that the key is checked before anything is kept.
  EXPECT_EQ(storedContents(), 0u);
  EXPECT_EQ(records->find(tour.id)->status, TourStatus::Unpublished);
  // For an id that does not exist there is no key to compare with, so the answer is 404 instead of
  // 403.
  auto unknown = client->Get("/api/v1/tours/0123456789abcdef", keyed(tour.key));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(apiCode(unknown), "not_found");
}

TEST_P(ToursServiceTest, UploadsAreCheckedAgainstTheirHashAndTheLimits) {
  const Tour tour = create();
  const std::string bytes = "the real bytes";
  // The first hash is well formed but belongs to other bytes, so it fails only once the body is
  // hashed. The other two are refused for their form: 64 capital letters do not count as a hash,
  // since only lowercase hex is accepted.
  const std::pair<std::string, std::string> refused[] = {
      {sha256Hex("other bytes"), "hash_mismatch"},
      {std::string(64, 'A'), "bad_request"},
      {"not-a-hash", "bad_request"},
  };
  for (const auto& [hash, code] : refused) {
    auto res = upload(tour, hash, bytes);
    ASSERT_TRUE(res) << hash;
    EXPECT_EQ(res->status, 400) << hash;
    EXPECT_EQ(apiCode(res), code) << hash;
  }
  // 1001 bytes under their correct hash, so the size is the only reason to refuse.
  auto tooLarge = upload(tour, sha256Hex(std::string(kMaxFile + 1, 'x')), std::string(kMaxFile + 1, 'x'));
  ASSERT_TRUE(tooLarge);
  EXPECT_EQ(tooLarge->status, 413);
  EXPECT_EQ(apiCode(tooLarge), "file_too_large");
  // Nothing refused was kept, not even half-written.
  EXPECT_EQ(storedContents(), 0u);
  // The record of the tour's stored bytes must stay at zero too, not just the blob store.
  EXPECT_EQ(records->storedBytes(tour.id), 0u);
  // Exactly 1000 bytes pass: the limit itself is still allowed.
  EXPECT_EQ(upload(tour, sha256Hex(std::string(kMaxFile, 'x')), std::string(kMaxFile, 'x'))->status, 200);
  EXPECT_EQ(storedContents(), 1u);
}

TEST_P(ToursServiceTest, ListsOverTheLimitsOrWithoutAPageAreRefused) {
  const Tour tour = create();
  // The hash was never uploaded. Getting 413 instead of an answer about missing files shows that
  // the listed sizes are checked first.
  const auto entry = [](const std::string& path, std::uint64_t size) {
    return Json{{"path", path}, {"sha256", std::string(64, 'a')}, {"size", size}};
  };
  // The first list breaks only the file limit: 1001 is over 1000, but the total of 1011 is under
  // 2500. The second breaks only the tour limit: each 900 fits, but together they make 2700. The
  // messages count in whole megabytes, so all these sizes read as 1 MB.
  const std::tuple<Json, int, std::string, std::string> cases[] = {
      {Json::array({entry("index.html", 10), entry("assets/big.mp4", kMaxFile + 1)}), 413, "file_too_large",
       "\"assets/big.mp4\" is 1 MB. One file can be at most 1 MB for now."},
      {Json::array({entry("index.html", 900), entry("a.jpg", 900), entry("b.jpg", 900)}), 413, "tour_too_large",
       "This tour is 1 MB. A published tour can be at most 1 MB for now."},
  };
  for (const auto& [files, status, code, message] : cases) {
    // The check must refuse the same lists as publishing does, so an editor learns of the limit
    // before uploading anything.
    for (const char* endpoint : {"/check", "/publish"}) {
      auto res = post("/api/v1/tours/" + tour.id + endpoint, {{"files", files}}, keyed(tour.key));
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, status) << endpoint << files;
      EXPECT_EQ(Json::parse(res->body), Json({{"error", message}, {"code", code}})) << endpoint;
    }
  }
  // Uploaded beforehand, so that the missing index.html is the only thing wrong with the list.
  const File picture{"assets/a.jpg", "picture"};
  ASSERT_EQ(upload(tour, sha256Hex(picture.bytes), picture.bytes)->status, 200);
  auto noPage = publish(tour, {picture});
  ASSERT_TRUE(noPage);
  EXPECT_EQ(noPage->status, 400);
  EXPECT_EQ(apiCode(noPage), "missing_index");
  // A size that is not the uploaded file's is refused.
  ASSERT_EQ(upload(tour, sha256Hex("page"), "page")->status, 200);
  // "page" is 4 bytes but listed as 3. The limits are applied to listed sizes, so a size that is
  // too small would otherwise slip a tour past them.
  auto wrongSize = post("/api/v1/tours/" + tour.id + "/publish",
                        {{"files", Json::array({{{"path", "index.html"}, {"sha256", sha256Hex("page")}, {"size", 3}}})}},
                        keyed(tour.key));
  ASSERT_TRUE(wrongSize);
  EXPECT_EQ(wrongSize->status, 400);
  EXPECT_EQ(apiCode(wrongSize), "size_mismatch");
}

// The content is already in the shared store here, put there by the owner. A tour may list only
// what it uploaded itself; otherwise anyone knowing a hash could have the owner's private page
// served under their own link.
TEST_P(ToursServiceTest, ATourCannotPublishContentsItNeverUploaded) {
  const Tour owner = create();
  const Tour stranger = create();
  const std::vector<File> files = {{"index.html", "private page"}};
  publishAll(owner, files);
  // Knowing the hash is not enough: the stranger's service answers that it lacks the content.
  EXPECT_EQ(missing(stranger, files), std::vector<std::string>{sha256Hex("private page")});
  auto res = publish(stranger, files);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(apiCode(res), "missing_files");
}

TEST_P(ToursServiceTest, PathsFromRequestsStayInsideThePublishedTour) {
  const Tour tour = create();
  publishAll(tour, {{"index.html", "page"}, {"assets/a.jpg", "picture"}});
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the first request.
  std::ofstream(folder / "secret.txt") << "secret";
  const std::string base = "/" + tour.slug;
  // The targets try plain and percent-encoded parent folders, names from the storage side, bare
  // folders, a content's hash in place of its path, and a zero byte in front of a harmless
  // extension.
  const std::string attacks[] = {
      base + "/../secret.txt",
      base + "/%2e%2e/secret.txt",
      base + "/assets/../../secret.txt",
      base + "/..%2f..%2fsecret.txt",
      base + "/tours.sqlite3",
      base + "/blobs/",
      base + "/assets/",
      base + "/assets",
      base + "/" + sha256Hex("page"),
      base + "/index.html%00.jpg",
      "/blobs/" + sha256Hex("page").substr(0, 2) + "/" + sha256Hex("page"),
      "/tours.sqlite3",
      "/../secret.txt",
  };
  for (const std::string& target : attacks) {
    const auto [status, body] = visit(target);
    // Either answer will do, as a target may be refused as malformed or simply not found. What
    // matters is that neither the secret nor the picture appears in the body.
    EXPECT_TRUE(status == 404 || status == 400) << target << " answered " << status;
    EXPECT_EQ(body.find("secret"), std::string::npos) << target;
    EXPECT_EQ(body.find("picture"), std::string::npos) << target;
  }
  // The ordinary path still works, so the refusals above do not come from a tour that serves
  // nothing.
  EXPECT_EQ(visit(base + "/assets/a.jpg"), std::make_pair(200, std::string("picture")));

  const std::pair<std::string, std::string> badPaths[] = {
      {"../index.html", "invalid_path"}, {"/index.html", "invalid_path"}, {"assets\\a.jpg", "invalid_path"},
      {"assets/../index.html", "invalid_path"}, {std::string("a\x01.jpg"), "invalid_path"},
  };
  for (const auto& [path, code] : badPaths) {
    // The index entry is valid, and "picture" is an uploaded content of 7 bytes listed with its
    // true size. Only the path can cause the refusal.
    auto res = post("/api/v1/tours/" + tour.id + "/publish",
                    {{"files", Json::array({File{"index.html", "page"}.entry(),
                                            {{"path", path}, {"sha256", sha256Hex("picture")}, {"size", 7}}})}},
                    keyed(tour.key));
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 400) << path;
    EXPECT_EQ(apiCode(res), code) << path;
  }
}

TEST_P(ToursServiceTest, BrowsersMayCallTheApiFromTheEditorsOrigin) {
  // Browsers send a preflight without the owner key, so it must succeed before any check of the
  // key or the tour; neither "abc" nor "def" exists here.
  auto preflight = client->Options("/api/v1/tours/abc/blobs/def",
                                   {{"Origin", "orivex://app"}, {"Access-Control-Request-Method", "PUT"},
                                    {"Access-Control-Request-Headers", "authorization,content-type"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
  for (const char* method : {"PUT", "DELETE", "POST"}) {
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find(method), std::string::npos) << method;
  }
  // A wildcard does not cover Authorization in this header, so it has to be listed by name for the
  // browser to send the owner key.
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
  // Errors need the origin header as well. Without it the browser hides the answer from the page,
  // and the editor could not read the error code.
  auto refused = client->Get("/api/v1/tours/abc", {{"Origin", "http://127.0.0.1:5173"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->get_header_value("Access-Control-Allow-Origin"), "*");
  auto nowhere = client->Get("/api/v1/nothing-here", {{"Origin", "http://127.0.0.1:5173"}});
  ASSERT_TRUE(nowhere);
  EXPECT_EQ(nowhere->status, 404);
  EXPECT_EQ(apiCode(nowhere), "not_found");
  EXPECT_EQ(nowhere->get_header_value("Access-Control-Allow-Origin"), "*");
}

TEST_P(ToursServiceTest, TheTestSwitchAnswers503OrDropsTheConnection) {
  // The number is how many of the following requests fail. After two 503 answers the third request
  // succeeds with no need to reset anything.
  ASSERT_EQ(post("/api/v1/_test/faults", {{"unavailable", 2}})->status, 200);
  for (int i = 0; i < 2; ++i) {
    auto res = client->Get("/api/v1/status");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    EXPECT_EQ(apiCode(res), "unavailable");
  }
  EXPECT_EQ(client->Get("/api/v1/status")->status, 200);
  ASSERT_EQ(post("/api/v1/_test/faults", {{"drop", 1}})->status, 200);
  auto dropped = client->Get("/api/v1/status");
  // A dropped connection leaves a Result without a response, which tests as false.
  EXPECT_FALSE(dropped);
  EXPECT_EQ(client->Get("/api/v1/status")->status, 200);
  auto log = client->Get("/api/v1/_test/log");
  ASSERT_TRUE(log);
  const Json requests = Json::parse(log->body)["requests"];
  // Five status requests: two answered 503, one 200, one dropped and one 200 again. Failed
  // requests are logged too, but the calls to the switch and to the log itself are not.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0], Json({{"method", "GET"}, {"path", "/api/v1/status"}}));

  // Without the switch the control addresses do not exist.
  stopService();
  ServiceOptions production = options();
  production.testFaults = false;
  start(production);
  auto control = post("/api/v1/_test/faults", {{"unavailable", 5}});
  ASSERT_TRUE(control);
  EXPECT_EQ(control->status, 404);
  // Had the 404 request above still armed the switch, this one would get a 503.
  EXPECT_EQ(client->Get("/api/v1/status")->status, 200);
}

// The executable: prints its address first, keeps its records across a restart, ends on SIGTERM.
struct ServiceProcess {
  // Above zero only while there is a child to end and reap. The destructor has to test this,
  // because kill with -1 signals every process the user may signal.
  pid_t pid = -1;
  // The read end of the child's standard output, owned by this object; -1 when no pipe could be
  // made.
  int output = -1;

  // Takes the arguments by value because argv will point into these very strings, and the binary's
  // path is put in front of them.
  explicit ServiceProcess(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ORIVEX_TOURS_BINARY);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    // The child only writes, so it does not need the read end.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    // Runs after the insert above, which may move the strings, and goes by reference so that the
    // pointers lead to `arguments` itself and not to loop copies. The array ends with a null
    // pointer, as posix_spawn requires.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // posix_spawn returns an error number instead of setting errno, and on failure the value of
    // `pid` is unspecified, so it is set back to -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end. Otherwise reading would never reach the end of the
    // output after the child exits.
    close(pipeFds[1]);
    output = pipeFds[0];
  }
  // Covers a test that ends early on a failed assertion: the child is killed and then reaped, so
  // neither a running service nor a zombie is left behind. After `wait` only the pipe remains to
  // be closed.
  ~ServiceProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (output >= 0) close(output);
  }
  // Reads one byte at a time so that nothing after the newline is consumed. It blocks until the
  // line is complete or the output ends, which is also how the test waits for the service to come
  // up.
  std::string firstLine() const {
    std::string line;
    char c;
    while (read(output, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // With 0 it just waits for the child to end by itself; any other value is sent as a signal
  // first.
  int wait(int signal = 0) {
    if (signal != 0) kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    // The id is free for reuse once reaped, so the destructor must not signal it.
    pid = -1;
    // -1 cannot be an exit code, so a child ended by a signal is told apart from one that
    // returned. Expecting 0 after SIGTERM therefore means that the service shut down in an orderly
    // way.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_P(ToursServiceTest, TheExecutableServesUntilStoppedAndKeepsItsRecords) {
  // On PostgreSQL the executable works on the same database as the fixture's service, so that one
  // is stopped first.
  stopService();
  const std::string data = (folder / "service-data").string();
  // The records in the data folder, or in the test's PostgreSQL database.
  const auto on = [&](std::vector<std::string> arguments) {
    if (!database.empty()) arguments.insert(arguments.end(), {"--database", database});
    return arguments;
  };
  // Declared outside the loop because the second run looks up the tour the first one created.
  std::string tourId, key, slug;
  // Each round starts a new process on the same data. Round 0 creates the tour; round 1 finds it
  // again with the old key, which shows that both the record and the key's hash outlived the
  // restart.
  for (int run = 0; run < 2; ++run) {
    // Port 0 lets the system pick a free port, so the printed address is the only way to learn it.
    // The limit of 123 is checked through the status, which shows that the option reaches the
    // service.
    ServiceProcess process(on({"--data", data, "--port", "0", "--max-file-bytes", "123"}));
    const std::string address = process.firstLine();
    // The match refers to characters inside `address`, which therefore has to be a named string
    // that outlives it.
    std::smatch port;
    ASSERT_TRUE(std::regex_match(address, port, std::regex(R"(http://127\.0\.0\.1:(\d+))"))) << address;
    httplib::Client http("127.0.0.1", std::stoi(port[1]));
    auto status = http.Get("/api/v1/status");
    ASSERT_TRUE(status);
    EXPECT_EQ(Json::parse(status->body)["limits"]["maxFileBytes"], 123);
    if (run == 0) {
      auto created = http.Post("/api/v1/tours", Json({{"slug", "kept-tour"}, {"addCode", false}}).dump(), "application/json");
      ASSERT_TRUE(created);
      tourId = Json::parse(created->body)["tourId"];
      slug = Json::parse(created->body)["slug"];
      key = Json::parse(created->body)["ownerKey"];
    } else {
      auto info = http.Get(("/api/v1/tours/" + tourId).c_str(), {{"Authorization", "Bearer " + key}});
      ASSERT_TRUE(info);
      EXPECT_EQ(info->status, 200);
      // The operator removes the tour while the service runs.
      ServiceProcess removal(on({"--data", data, "--remove-tour", tourId, "--reason", "Not allowed here."}));
      EXPECT_EQ(removal.firstLine(), "Removed " + slug);
      EXPECT_EQ(removal.wait(), 0);
      // The removal was written by a separate process, so the running service has to read the
      // record anew for this request instead of answering from memory.
      auto gone = http.Get(("/api/v1/tours/" + tourId).c_str(), {{"Authorization", "Bearer " + key}});
      ASSERT_TRUE(gone);
      EXPECT_EQ(gone->status, 410);
      EXPECT_EQ(Json::parse(gone->body)["error"], "Not allowed here.");
      // A removal that finds no such tour exits with 1, apart from the 2 used for a bad command
      // line.
      EXPECT_EQ(ServiceProcess(on({"--data", data, "--remove-tour", "0123abcd"})).wait(), 1);
    }
    // The first process has fully ended before the next round opens the same data.
    EXPECT_EQ(process.wait(SIGTERM), 0);
  }
  // In turn: nothing given, no data folder, a port above 65535, a file limit of zero, an unknown
  // option, and an option without its value.
  const std::vector<std::string> bad[] = {{}, {"--port", "1"}, {"--data", data, "--port", "70000"},
                                          {"--data", data, "--max-file-bytes", "0"}, {"--data", data, "--bogus", "1"},
                                          {"--data"}};
  for (const auto& arguments : bad) EXPECT_EQ(ServiceProcess(arguments).wait(), 2);
}

TEST_P(ToursServiceTest, OtherBytesUnderAHeldHashAreRefusedAndTheStoredBytesStay) {
  const Tour tour = create();
  const std::string bytes = "the real bytes";
  ASSERT_EQ(upload(tour, sha256Hex(bytes), bytes)->status, 200);
  // Both texts are 14 bytes long, so comparing sizes would not notice the swap. The service has to
  // hash the incoming bytes even though it already holds a content under that hash.
  auto forged = upload(tour, sha256Hex(bytes), "forged bytes!!");
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->status, 400);
  EXPECT_EQ(apiCode(forged), "hash_mismatch");
  publishAll(tour, {{"index.html", bytes}});
  EXPECT_EQ(visit("/" + tour.slug + "/").second, bytes);
}

TEST_P(ToursServiceTest, AContentMissingOnDiskIsAskedForAgain) {
  const Tour tour = create();
  const std::vector<File> files = {{"index.html", "page"}};
  ASSERT_EQ(upload(tour, sha256Hex("page"), "page")->status, 200);
  // Deletes the content behind the records' back. They still say the tour uploaded it, so both the
  // check and the publication must also ask the blob store.
  blobs->remove(sha256Hex("page"));
  EXPECT_EQ(missing(tour, files), std::vector<std::string>{sha256Hex("page")});
  auto res = publish(tour, files);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(apiCode(res), "missing_files");
}

TEST_P(ToursServiceTest, AListOfExactlyTheTourLimitIsAccepted) {
  const Tour tour = create();
  // 1000 + 1000 + 500 bytes make exactly 2500, the tour limit, and two of the files sit exactly at
  // the file limit. Different fill letters keep the three contents distinct.
  const std::vector<File> files = {{"index.html", std::string(kMaxFile, 'a')},
                                   {"b.bin", std::string(kMaxFile, 'b')},
                                   {"c.bin", std::string(kMaxTour - 2 * kMaxFile, 'c')}};
  publishAll(tour, files);
  EXPECT_EQ(visit("/" + tour.slug + "/c.bin").second, files[2].bytes);
}

}  // namespace
}  // namespace orivex::tours
