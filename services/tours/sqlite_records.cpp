/*
 * Keeps tours, the contents each one holds and the files each one shows in a SQLite database. The
 * public methods take lock_ for their whole run, directly or through findWhere, so one of them
 * must not call another: the mutex is not recursive. Changes that need several statements run
 * inside a Transaction. publish, remove and expireUnpublished all finish through
 * dropUnusedContents, and hand back the hashes that no tour holds any more.
 */
#include "services/tours/sqlite_records.h"

#include <sqlite3.h>

#include <stdexcept>

namespace orivex::tours {
namespace {

// Runs at each open, so every statement must be harmless on a database that already has its
// tables. The separate index on sha256 serves lookups by hash alone, which the primary key cannot
// help with because it starts with tour_id. A publication_lease_end of 0 means that nobody has
// claimed the tour.
constexpr const char* kSchema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
CREATE TABLE IF NOT EXISTS tours (
  id TEXT PRIMARY KEY,
  slug TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL,
  install_id TEXT NOT NULL,
  owner_key_hash TEXT NOT NULL,
  status TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  publication_lease_end INTEGER NOT NULL DEFAULT 0,
  removed_reason TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS tour_contents (
  tour_id TEXT NOT NULL REFERENCES tours(id),
  sha256 TEXT NOT NULL,
  size INTEGER NOT NULL,
  PRIMARY KEY (tour_id, sha256)
);
CREATE INDEX IF NOT EXISTS tour_contents_by_hash ON tour_contents(sha256);
CREATE TABLE IF NOT EXISTS live_files (
  tour_id TEXT NOT NULL REFERENCES tours(id),
  path TEXT NOT NULL,
  sha256 TEXT NOT NULL,
  size INTEGER NOT NULL,
  PRIMARY KEY (tour_id, path)
);
)sql";

// One prepared statement, finalized when it goes out of scope; failures throw.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // The destructor does not run when this throws, but nothing leaks: SQLite leaves the statement
    // null when preparing fails.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) fail();
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary, such as the status string in
    // create, may be gone before the statement runs. Parameters count from 1, while result columns
    // count from 0.
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) fail();
    return *this;
  }
  Statement& bind(int index, std::int64_t number) {
    if (sqlite3_bind_int64(statement_, index, number) != SQLITE_OK) fail();
    return *this;
  }
  // Runs to the next row: true when there is one.
  bool step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) fail();
    return false;
  }
  // Runs a statement that answers no rows; the result code (SQLITE_DONE or a constraint failure).
  int run() { return sqlite3_step(statement_); }
  // A statement that has been stepped must be reset before it can take new values. Resetting alone
  // keeps the old bindings, so they are cleared as well.
  void reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  std::string text(int column) const {
    const auto* value = sqlite3_column_text(statement_, column);
    // A NULL column becomes an empty string. The byte count is asked for after the text, so it
    // describes the UTF-8 form just fetched.
    return value ? std::string(reinterpret_cast<const char*>(value), static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
  }
  std::int64_t number(int column) const { return sqlite3_column_int64(statement_, column); }

 private:
  [[noreturn]] void fail() { throw std::runtime_error(std::string("Tour records: ") + sqlite3_errmsg(db_)); }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

void execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : "unknown failure";
    sqlite3_free(message);
    throw std::runtime_error("Tour records: " + text);
  }
}

// Commits at the end of the scope when `commit` was called, else rolls back.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start, so a second writer waits here and not halfway
  // through, after it has already read rows it means to act on.
  explicit Transaction(sqlite3* db) : db_(db) { execute(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    // Calls SQLite directly and ignores the result, because execute could throw and a destructor
    // must not.
    if (!committed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    execute(db_, "COMMIT");
    // Set after COMMIT has succeeded; a failed one throws from execute and leaves the rollback to
    // the destructor.
    committed_ = true;
  }

 private:
  sqlite3* db_;
  bool committed_ = false;
};

}  // namespace

SqliteTourRecords::SqliteTourRecords(const std::filesystem::path& file) {
  // NOMUTEX turns off SQLite's own locking of the connection, so lock_ is what keeps two threads
  // from using it together.
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // A failed open usually still gives a handle, which carries the message and has to be closed;
    // it is null when memory ran out.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("Could not open the tour records " + file.string() + ": " + message);
  }
  // Waits up to 5000 ms for a lock held by another connection. It is set before the schema runs,
  // since that may have to wait too.
  sqlite3_busy_timeout(db_, 5000);
  try {
    execute(db_, kSchema);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the connection is
    // closed here.
    sqlite3_close(db_);
    throw;
  }
}

SqliteTourRecords::~SqliteTourRecords() { sqlite3_close(db_); }

bool SqliteTourRecords::create(const TourRecord& tour) {
  std::lock_guard guard(lock_);
  Statement insert(db_,
                   "INSERT INTO tours (id, slug, title, install_id, owner_key_hash, status, created_at, updated_at) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, tour.id).bind(2, tour.slug).bind(3, tour.title).bind(4, tour.installId).bind(5, tour.ownerKeyHash);
  insert.bind(6, std::string(statusText(tour.status))).bind(7, tour.createdAt).bind(8, tour.updatedAt);
  // Uses run, not step, so that a constraint failure comes back as a result and not as an
  // exception. A taken id or slug then answers false, while other failures throw.
  const int result = insert.run();
  if (result == SQLITE_CONSTRAINT) return false;
  if (result != SQLITE_DONE) throw std::runtime_error(std::string("Tour records: ") + sqlite3_errmsg(db_));
  return true;
}

std::optional<TourRecord> SqliteTourRecords::findWhere(const char* column, const std::string& value) {
  std::lock_guard guard(lock_);
  // A column name cannot be bound as a parameter, so it is joined into the SQL; it must stay a
  // literal from this class, as in find and findBySlug. The value is bound.
  const std::string sql = std::string("SELECT id, slug, title, install_id, owner_key_hash, status, created_at, updated_at, removed_reason "
                                      "FROM tours WHERE ") + column + " = ?";
  Statement select(db_, sql.c_str());
  select.bind(1, value);
  if (!select.step()) return std::nullopt;
  return TourRecord{select.text(0), select.text(1), select.text(2), select.text(3),
                    select.text(4), statusFrom(select.text(5)), select.text(6), select.text(7), select.text(8)};
}

std::optional<TourRecord> SqliteTourRecords::find(const std::string& tourId) { return findWhere("id", tourId); }

std::optional<TourRecord> SqliteTourRecords::findBySlug(const std::string& slug) { return findWhere("slug", slug); }

bool SqliteTourRecords::takeOffline(const std::string& tourId, const std::string& at) {
  std::lock_guard guard(lock_);
  // The status condition keeps a removed tour removed. SQLite counts matched rows, changed or not,
  // so taking an offline tour offline again still answers true; an unknown or removed tour answers
  // false.
  Statement update(db_, "UPDATE tours SET status = 'offline', updated_at = ? WHERE id = ? AND status != 'removed'");
  update.bind(1, at).bind(2, tourId).step();
  return sqlite3_changes(db_) == 1;
}

bool SqliteTourRecords::addContent(const std::string& tourId, const std::string& sha256, std::uint64_t size) {
  std::lock_guard guard(lock_);
  // Testing the tour and adding the row in one statement leaves no gap in which another connection
  // could remove the tour. Adding the same hash again replaces its row and still counts as one
  // change.
  Statement insert(db_,
                   "INSERT OR REPLACE INTO tour_contents (tour_id, sha256, size) SELECT ?1, ?2, ?3 "
                   "WHERE EXISTS (SELECT 1 FROM tours WHERE id = ?1 AND status != 'removed')");
  insert.bind(1, tourId).bind(2, sha256).bind(3, static_cast<std::int64_t>(size)).step();
  return sqlite3_changes(db_) == 1;
}

std::vector<std::pair<std::string, std::uint64_t>> SqliteTourRecords::contentsOf(const std::string& tourId,
                                                                               const std::set<std::string>& hashes) {
  std::lock_guard guard(lock_);
  Statement select(db_, "SELECT size FROM tour_contents WHERE tour_id = ? AND sha256 = ?");
  std::vector<std::pair<std::string, std::uint64_t>> found;
  for (const std::string& hash : hashes) {
    select.reset();
    select.bind(1, tourId).bind(2, hash);
    // Hashes the tour does not hold are simply left out, so the answer can be shorter than the
    // question.
    if (select.step()) found.emplace_back(hash, static_cast<std::uint64_t>(select.number(0)));
  }
  return found;
}

std::uint64_t SqliteTourRecords::storedBytes(const std::string& tourId) {
  std::lock_guard guard(lock_);
  // SUM over no rows is NULL, which COALESCE turns into 0 for a tour without contents.
  Statement select(db_, "SELECT COALESCE(SUM(size), 0) FROM tour_contents WHERE tour_id = ?");
  select.bind(1, tourId);
  return select.step() ? static_cast<std::uint64_t>(select.number(0)) : 0;
}

std::uint64_t SqliteTourRecords::totalStoredBytes() {
  std::lock_guard guard(lock_);
  // Counts a content once however many tours hold it: if two tours hold the same 100 bytes,
  // storedBytes gives 100 for each and this total is 100, not 200.
  Statement select(db_, "SELECT COALESCE(SUM(size), 0) FROM (SELECT DISTINCT sha256, size FROM tour_contents)");
  return select.step() ? static_cast<std::uint64_t>(select.number(0)) : 0;
}

std::vector<std::string> SqliteTourRecords::expireUnpublished(const std::string& createdBefore) {
  std::lock_guard guard(lock_);
  Transaction transaction(db_);
  std::vector<std::string> tours;
  {
    // The join passes over tours without contents, so a tour emptied by an earlier call is not
    // picked again; its row in tours stays. Dates are compared as text, so createdBefore must have
    // the same format as created_at, and one whose text order is its time order.
    Statement select(db_,
                     "SELECT DISTINCT t.id FROM tours t JOIN tour_contents c ON c.tour_id = t.id "
                     "WHERE t.status = 'unpublished' AND t.created_at < ?");
    select.bind(1, createdBefore);
    while (select.step()) tours.push_back(select.text(0));
  }
  std::vector<std::string> unused;
  for (const std::string& tourId : tours) {
    // If two expiring tours share a hash, the first pass finds it still held by the second tour,
    // and the second pass reports it, so it appears once.
    for (std::string& hash : dropUnusedContents(tourId)) unused.push_back(std::move(hash));
  }
  transaction.commit();
  return unused;
}

bool SqliteTourRecords::claimPublication(const std::string& tourId, std::int64_t now, std::int64_t leaseEnd) {
  std::lock_guard guard(lock_);
  // Test and claim are one UPDATE, so of two instances just one can win. With a lease end of 0, a
  // claim at 100 until 160 succeeds; another at 130 fails because 160 is later; one at 160
  // succeeds, so a holder that stopped without releasing blocks the tour only until its lease
  // ends.
  Statement claim(db_, "UPDATE tours SET publication_lease_end = ? WHERE id = ? AND publication_lease_end <= ?");
  claim.bind(1, leaseEnd).bind(2, tourId).bind(3, now).step();
  return sqlite3_changes(db_) == 1;
}

void SqliteTourRecords::releasePublication(const std::string& tourId) {
  std::lock_guard guard(lock_);
  // Goes back to the unclaimed value, so the next claim need not wait for the lease to run out.
  Statement release(db_, "UPDATE tours SET publication_lease_end = 0 WHERE id = ?");
  release.bind(1, tourId).step();
}

std::optional<std::vector<std::string>> SqliteTourRecords::publish(const std::string& tourId, const std::vector<FileEntry>& files,
                                                                   const std::string& title, const std::string& at) {
  std::lock_guard guard(lock_);
  Transaction transaction(db_);
  {
    Statement status(db_, "SELECT status FROM tours WHERE id = ?");
    status.bind(1, tourId);
    // The status is read inside the write transaction, so no other connection can remove the tour
    // between this test and the commit. Returning here rolls back with nothing changed.
    if (!status.step() || statusFrom(status.text(0)) == TourStatus::Removed) return std::nullopt;
  }
  // The new list replaces the old one entirely. A path listed twice breaks the primary key in the
  // loop below, and the exception rolls everything back to the previous list.
  Statement(db_, "DELETE FROM live_files WHERE tour_id = ?").bind(1, tourId).step();
  Statement insert(db_, "INSERT INTO live_files (tour_id, path, sha256, size) VALUES (?, ?, ?, ?)");
  for (const FileEntry& file : files) {
    insert.reset();
    insert.bind(1, tourId).bind(2, file.path).bind(3, file.sha256).bind(4, static_cast<std::int64_t>(file.size)).step();
  }
  Statement(db_, "UPDATE tours SET status = 'live', title = ?, updated_at = ? WHERE id = ?")
      .bind(1, title)
      .bind(2, at)
      .bind(3, tourId)
      .step();
  // Must follow the inserts: run earlier, it would drop contents that the new files need. The
  // hashes are handed back after the commit, when no record refers to them.
  std::vector<std::string> unused = dropUnusedContents(tourId);
  transaction.commit();
  return unused;
}

std::vector<std::string> SqliteTourRecords::remove(const std::string& tourId, const std::string& reason, const std::string& at) {
  std::lock_guard guard(lock_);
  Transaction transaction(db_);
  // With the live files gone first, dropUnusedContents finds all of the tour's contents unused.
  // The tour's own row stays as 'removed', so its slug remains taken.
  Statement(db_, "DELETE FROM live_files WHERE tour_id = ?").bind(1, tourId).step();
  Statement(db_, "UPDATE tours SET status = 'removed', removed_reason = ?, updated_at = ? WHERE id = ?")
      .bind(1, reason)
      .bind(2, at)
      .bind(3, tourId)
      .step();
  std::vector<std::string> unused = dropUnusedContents(tourId);
  transaction.commit();
  return unused;
}

std::vector<std::string> SqliteTourRecords::dropUnusedContents(const std::string& tourId) {
  // The caller must hold lock_ and have a transaction open. The hashes are read before the DELETE,
  // which uses the same condition and would otherwise lose them.
  Statement dropped(db_,
                    "SELECT sha256 FROM tour_contents WHERE tour_id = ?1 AND sha256 NOT IN "
                    "(SELECT sha256 FROM live_files WHERE tour_id = ?1)");
  dropped.bind(1, tourId);
  std::vector<std::string> droppedHashes;
  while (dropped.step()) droppedHashes.push_back(dropped.text(0));
  Statement(db_,
            "DELETE FROM tour_contents WHERE tour_id = ?1 AND sha256 NOT IN (SELECT sha256 FROM live_files WHERE tour_id = ?1)")
      .bind(1, tourId)
      .step();
  std::vector<std::string> unused;
  // Looks after the DELETE, so the tour's own rows no longer count. If a tour drops h1 and h2 and
  // another tour still holds h2, only h1 is answered.
  Statement stillHeld(db_, "SELECT 1 FROM tour_contents WHERE sha256 = ? LIMIT 1");
  for (const std::string& hash : droppedHashes) {
    stillHeld.reset();
    stillHeld.bind(1, hash);
    if (!stillHeld.step()) unused.push_back(hash);
  }
  return unused;
}

std::optional<FileEntry> SqliteTourRecords::liveFile(const std::string& tourId, const std::string& path) {
  std::lock_guard guard(lock_);
  // The tour's status plays no part here: takeOffline leaves live_files alone, so files of an
  // offline tour are still found.
  Statement select(db_, "SELECT sha256, size FROM live_files WHERE tour_id = ? AND path = ?");
  select.bind(1, tourId).bind(2, path);
  if (!select.step()) return std::nullopt;
  return FileEntry{path, select.text(0), static_cast<std::uint64_t>(select.number(1))};
}

}  // namespace orivex::tours
