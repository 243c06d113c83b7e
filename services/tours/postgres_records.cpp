/*
 * Keeps tours, the contents they hold and their visible files in PostgreSQL through libpq. Each
 * public call leases a pooled connection, runs parameterized statements on it and gives it back
 * when its scope ends; calls that change several tables wrap them in a Transaction, which rolls
 * back unless commit() was reached. Calls that change a tour's files or contents lock its row in
 * `tours` first, so they take turns even between instances. Calls that drop contents answer the
 * hashes no tour holds any more.
 */
#include "services/tours/postgres_records.h"

#include <libpq-fe.h>

#include <stdexcept>
#include <utility>

namespace orivex::tours {
namespace {

// Schema changes, in order; a database records the versions it has (version = position + 1).
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE tours (
  id TEXT PRIMARY KEY,
  slug TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL,
  install_id TEXT NOT NULL,
  owner_key_hash TEXT NOT NULL,
  status TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  publication_lease_end BIGINT NOT NULL DEFAULT 0,
  removed_reason TEXT NOT NULL DEFAULT ''
);
CREATE TABLE tour_contents (
  tour_id TEXT NOT NULL REFERENCES tours(id),
  sha256 TEXT NOT NULL,
  size BIGINT NOT NULL,
  PRIMARY KEY (tour_id, sha256)
);
CREATE INDEX tour_contents_by_hash ON tour_contents(sha256);
CREATE TABLE live_files (
  tour_id TEXT NOT NULL REFERENCES tours(id),
  path TEXT NOT NULL,
  sha256 TEXT NOT NULL,
  size BIGINT NOT NULL,
  PRIMARY KEY (tour_id, path)
);
)sql",
};

// Instances starting together migrate one at a time under this lock.
constexpr const char* kMigrationLock = "7304215";

// The rows of one statement's answer, cleared when it goes out of scope.
class Rows {
 public:
  explicit Rows(PGresult* result) : result_(result) {}
  ~Rows() { PQclear(result_); }
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  // The source is left with null, which PQclear ignores, so the result is freed once.
  Rows(Rows&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }

  int count() const { return PQntuples(result_); }
  std::string text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column)));
  }
  std::int64_t number(int row, int column) const { return std::stoll(text(row, column)); }
  // Rows an UPDATE, INSERT or DELETE changed.
  int changed() const {
    // libpq answers an empty string for statements that count no rows, such as BEGIN; that reads
    // as 0.
    const char* count = PQcmdTuples(result_);
    return count && *count ? std::atoi(count) : 0;
  }

 private:
  PGresult* result_;
};

// A failed statement, with its SQLSTATE code.
struct StatementFailure : std::runtime_error {
  StatementFailure(const std::string& message, std::string state) : std::runtime_error(message), sqlState(std::move(state)) {}
  std::string sqlState;
};

Rows run(PGconn* db, const char* sql, const std::vector<std::string>& parameters = {}) {
  // A pooled connection may have broken while it lay idle, and lease() does not look, so it is
  // reconnected here.
  if (PQstatus(db) != CONNECTION_OK) PQreset(db);
  std::vector<const char*> values;
  // These pointers borrow the strings in `parameters`, which stay alive through the blocking call
  // below. Values travel as text, and the server works out their types from the statement.
  for (const std::string& parameter : parameters) values.push_back(parameter.c_str());
  PGresult* result = PQexecParams(db, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    // The code is null when the failure did not come from the server, as with a lost connection;
    // sqlState is then empty. It points into `result`, so it is copied into the exception before
    // PQclear.
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    StatementFailure failure(std::string("Tour records: ") + PQerrorMessage(db), state ? state : "");
    PQclear(result);
    throw failure;
  }
  return Rows(result);
}

// Runs statements that take no parameters (a migration's several statements).
void runScript(PGconn* db, const char* sql) {
  // PQexec takes several statements in one string, while PQexecParams, used by run(), takes just
  // one. It stops at the first statement that fails and answers that failure, so checking the one
  // result covers the whole script.
  PGresult* result = PQexec(db, sql);
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
  PQclear(result);
  if (!ok) throw std::runtime_error(std::string("Tour records: ") + PQerrorMessage(db));
}

// Commits at the end of the scope when `commit` was called, else rolls back.
class Transaction {
 public:
  explicit Transaction(PGconn* db) : db_(db) { run(db_, "BEGIN"); }
  ~Transaction() {
    // Goes straight to PQexec because run() throws, and a throw from a destructor would end the
    // program. In the methods below the Transaction is declared after the leased connection, so it
    // is destroyed first and the rollback is sent before the connection returns to the pool.
    if (!committed_) PQclear(PQexec(db_, "ROLLBACK"));
  }
  void commit() {
    run(db_, "COMMIT");
    // Set only after COMMIT succeeded: if run() throws, the destructor still sends ROLLBACK.
    committed_ = true;
  }

 private:
  PGconn* db_;
  bool committed_ = false;
};

// Drops the tour's contents its visible files do not use; answers those no tour holds any more.
std::vector<std::string> dropUnusedContents(PGconn* db, const std::string& tourId) {
  // Call this inside a transaction, after `live_files` has its final rows. With contents {old,
  // page} and a visible file using page, it deletes old; with no visible files it deletes both.
  const Rows dropped = run(db,
                           "DELETE FROM tour_contents WHERE tour_id = $1 AND sha256 NOT IN "
                           "(SELECT sha256 FROM live_files WHERE tour_id = $1) RETURNING sha256",
                           {tourId});
  std::vector<std::string> unused;
  for (int row = 0; row < dropped.count(); ++row) {
    const std::string hash = dropped.text(row, 0);
    // The tour's own row is gone by now, so a row found here belongs to another tour that still
    // needs the content, and the hash is not answered.
    if (run(db, "SELECT 1 FROM tour_contents WHERE sha256 = $1 LIMIT 1", {hash}).count() == 0) unused.push_back(hash);
  }
  return unused;
}

// Reads by position, so the order must match the SELECT in findWhere, and the caller must have
// checked that there is a row.
TourRecord tourFrom(const Rows& rows) {
  return TourRecord{rows.text(0, 0), rows.text(0, 1), rows.text(0, 2), rows.text(0, 3), rows.text(0, 4),
                    statusFrom(rows.text(0, 5)), rows.text(0, 6), rows.text(0, 7), rows.text(0, 8)};
}

}  // namespace

PgConnection::~PgConnection() {
  // A moved-from lease has a null `records_`; without this check the connection would enter the
  // pool twice.
  if (records_) records_->giveBack(db_);
}

PostgresTourRecords::PostgresTourRecords(const std::string& connection) : connection_(connection) {
  PGconn* db = connect();
  try {
    // Declared inside the try, so its rollback runs before the handler closes the connection.
    Transaction transaction(db);
    // Held until the transaction ends. A second instance waits here, then reads the version the
    // first one committed and finds nothing left to do.
    run(db, (std::string("SELECT pg_advisory_xact_lock(") + kMigrationLock + ")").c_str());
    // Quiets the notice that IF NOT EXISTS gives when the table is already there; LOCAL limits the
    // setting to this transaction.
    run(db, "SET LOCAL client_min_messages = warning");
    run(db, "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
    const Rows applied = run(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    const std::int64_t version = applied.number(0, 0);
    const std::int64_t known = static_cast<std::int64_t>(std::size(kMigrations));
    if (version > known) throw std::runtime_error("The tour records are of a newer version of the service");
    // On a new database version is 0 and known is 1, so kMigrations[0] runs and is recorded as 1.
    // At version 1 the loop does not run. Scripts already applied are never run again, so a schema
    // change has to be appended to the list.
    for (std::int64_t next = version + 1; next <= known; ++next) {
      runScript(db, kMigrations[next - 1]);
      run(db, "INSERT INTO schema_migrations (version) VALUES ($1)", {std::to_string(next)});
    }
    transaction.commit();
  } catch (...) {
    PQfinish(db);
    throw;
  }
  idle_.push_back(db);
  open_ = 1;
}

PostgresTourRecords::~PostgresTourRecords() {
  // Only idle connections are closed, so every lease must have been given back before the records
  // are destroyed.
  for (PGconn* db : idle_) PQfinish(db);
}

PGconn* PostgresTourRecords::connect() const {
  PGconn* db = PQconnectdb(connection_.c_str());
  if (PQstatus(db) != CONNECTION_OK) {
    // The message belongs to the connection, so it is copied before PQfinish frees it.
    const std::string message = PQerrorMessage(db);
    PQfinish(db);
    throw std::runtime_error("Could not connect to the tour records: " + message);
  }
  return db;
}

PgConnection PostgresTourRecords::lease() {
  std::unique_lock guard(lock_);
  // `open_` counts idle, leased and still connecting connections alike. With 8 open and none idle,
  // the caller waits for giveBack().
  returned_.wait(guard, [this] { return !idle_.empty() || open_ < kMaxConnections; });
  if (!idle_.empty()) {
    PGconn* db = idle_.back();
    idle_.pop_back();
    return PgConnection(*this, db);
  }
  // The place is counted before the lock is let go, so other calls can use the pool during a slow
  // connect and still not pass the limit.
  ++open_;
  guard.unlock();
  try {
    return PgConnection(*this, connect());
  } catch (...) {
    // The failed attempt gives up its place, and one waiting call is woken because it may now open
    // a connection itself.
    guard.lock();
    --open_;
    returned_.notify_one();
    throw;
  }
}

void PostgresTourRecords::giveBack(PGconn* db) {
  {
    std::lock_guard guard(lock_);
    idle_.push_back(db);
  }
  returned_.notify_one();
}

int PostgresTourRecords::schemaVersion() {
  const PgConnection db = lease();
  return static_cast<int>(run(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations").number(0, 0));
}

bool PostgresTourRecords::create(const TourRecord& tour) {
  const PgConnection db = lease();
  try {
    // `removed_reason` and `publication_lease_end` are not sent; they start at the table's
    // defaults, '' and 0.
    run(db,
        "INSERT INTO tours (id, slug, title, install_id, owner_key_hash, status, created_at, updated_at) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
        {tour.id, tour.slug, tour.title, tour.installId, tour.ownerKeyHash, statusText(tour.status), tour.createdAt, tour.updatedAt});
  } catch (const StatementFailure& failure) {
    // Both a taken id and a taken slug end here, and the caller cannot tell which it was.
    if (failure.sqlState == "23505") return false;  // unique_violation
    throw;
  }
  return true;
}

std::optional<TourRecord> PostgresTourRecords::findWhere(const char* column, const std::string& value) {
  const PgConnection db = lease();
  // `column` becomes part of the SQL text, so it must be a name fixed in the code, as find and
  // findBySlug pass; only the value travels as a parameter.
  const std::string sql = std::string(
                              "SELECT id, slug, title, install_id, owner_key_hash, status, created_at, updated_at, removed_reason "
                              "FROM tours WHERE ") + column + " = $1";
  const Rows rows = run(db, sql.c_str(), {value});
  if (rows.count() == 0) return std::nullopt;
  return tourFrom(rows);
}

std::optional<TourRecord> PostgresTourRecords::find(const std::string& tourId) { return findWhere("id", tourId); }

std::optional<TourRecord> PostgresTourRecords::findBySlug(const std::string& slug) { return findWhere("slug", slug); }

bool PostgresTourRecords::takeOffline(const std::string& tourId, const std::string& at) {
  const PgConnection db = lease();
  // One row changes for a tour that is already offline too, so that answers true; an unknown or
  // removed tour answers false.
  return run(db, "UPDATE tours SET status = 'offline', updated_at = $1 WHERE id = $2 AND status <> 'removed'", {at, tourId}).changed() == 1;
}

bool PostgresTourRecords::addContent(const std::string& tourId, const std::string& sha256, std::uint64_t size) {
  const PgConnection db = lease();
  Transaction transaction(db);
  // Holding the tour's row keeps a removal from passing in between.
  const Rows tour = run(db, "SELECT status FROM tours WHERE id = $1 FOR SHARE", {tourId});
  if (tour.count() == 0 || statusFrom(tour.text(0, 0)) == TourStatus::Removed) return false;
  // Uploading the same content again updates its row instead of adding one, so storedBytes does
  // not count it twice.
  run(db,
      "INSERT INTO tour_contents (tour_id, sha256, size) VALUES ($1, $2, $3) "
      "ON CONFLICT (tour_id, sha256) DO UPDATE SET size = EXCLUDED.size",
      {tourId, sha256, std::to_string(size)});
  transaction.commit();
  return true;
}

std::vector<std::pair<std::string, std::uint64_t>> PostgresTourRecords::contentsOf(const std::string& tourId,
                                                                                 const std::set<std::string>& hashes) {
  const PgConnection db = lease();
  std::vector<std::pair<std::string, std::uint64_t>> found;
  // The answer follows the set's order and leaves out hashes the tour does not hold.
  for (const std::string& hash : hashes) {
    const Rows rows = run(db, "SELECT size FROM tour_contents WHERE tour_id = $1 AND sha256 = $2", {tourId, hash});
    if (rows.count() > 0) found.emplace_back(hash, static_cast<std::uint64_t>(rows.number(0, 0)));
  }
  return found;
}

std::uint64_t PostgresTourRecords::storedBytes(const std::string& tourId) {
  const PgConnection db = lease();
  return static_cast<std::uint64_t>(run(db, "SELECT COALESCE(SUM(size), 0) FROM tour_contents WHERE tour_id = $1", {tourId}).number(0, 0));
}

std::uint64_t PostgresTourRecords::totalStoredBytes() {
  const PgConnection db = lease();
  // Content held by several tours counts once: two tours with the same 4-byte page add 4, not 8.
  return static_cast<std::uint64_t>(
      run(db, "SELECT COALESCE(SUM(size), 0) FROM (SELECT DISTINCT sha256, size FROM tour_contents) AS held").number(0, 0));
}

std::vector<std::string> PostgresTourRecords::expireUnpublished(const std::string& createdBefore) {
  const PgConnection db = lease();
  Transaction transaction(db);
  // `created_at` is text, so the comparison is by characters and needs both times in one
  // fixed-width format, year first. Tours without contents are passed over, so one that was
  // expired before is not picked again; its row in `tours` stays.
  const Rows tours = run(db,
                         "SELECT id FROM tours WHERE status = 'unpublished' AND created_at < $1 "
                         "AND EXISTS (SELECT 1 FROM tour_contents c WHERE c.tour_id = tours.id) FOR UPDATE",
                         {createdBefore});
  std::vector<std::string> unused;
  for (int row = 0; row < tours.count(); ++row) {
    for (std::string& hash : dropUnusedContents(db, tours.text(row, 0))) unused.push_back(std::move(hash));
  }
  transaction.commit();
  return unused;
}

bool PostgresTourRecords::claimPublication(const std::string& tourId, std::int64_t now, std::int64_t leaseEnd) {
  const PgConnection db = lease();
  // Test and change are one UPDATE, so of two simultaneous claims the second waits for the row and
  // then sees the new end. From 0, a claim at 100 until 700 succeeds, one at 200 fails because 700
  // > 200, and one at 700 or later succeeds, so a holder that died blocks the tour only until its
  // lease ends.
  return run(db, "UPDATE tours SET publication_lease_end = $1 WHERE id = $2 AND publication_lease_end <= $3",
             {std::to_string(leaseEnd), tourId, std::to_string(now)})
             .changed() == 1;
}

void PostgresTourRecords::releasePublication(const std::string& tourId) {
  const PgConnection db = lease();
  // Clears the lease whoever holds it, so only the call that won the claim should release it.
  run(db, "UPDATE tours SET publication_lease_end = 0 WHERE id = $1", {tourId});
}

std::optional<std::vector<std::string>> PostgresTourRecords::publish(const std::string& tourId, const std::vector<FileEntry>& files,
                                                                     const std::string& title, const std::string& at) {
  const PgConnection db = lease();
  Transaction transaction(db);
  const Rows tour = run(db, "SELECT status FROM tours WHERE id = $1 FOR UPDATE", {tourId});
  if (tour.count() == 0 || statusFrom(tour.text(0, 0)) == TourStatus::Removed) return std::nullopt;
  // The list is replaced whole. Other connections keep reading the old rows until the commit, so a
  // visitor's lookup never meets a half-written list. A path given twice breaks the primary key,
  // and the exception rolls everything back.
  run(db, "DELETE FROM live_files WHERE tour_id = $1", {tourId});
  for (const FileEntry& file : files) {
    run(db, "INSERT INTO live_files (tour_id, path, sha256, size) VALUES ($1, $2, $3, $4)",
        {tourId, file.path, file.sha256, std::to_string(file.size)});
  }
  run(db, "UPDATE tours SET status = 'live', title = $1, updated_at = $2 WHERE id = $3", {title, at, tourId});
  // Has to follow the inserts above: it keeps what `live_files` names, and with the old list it
  // would drop the contents just published.
  std::vector<std::string> unused = dropUnusedContents(db, tourId);
  transaction.commit();
  return unused;
}

std::vector<std::string> PostgresTourRecords::remove(const std::string& tourId, const std::string& reason, const std::string& at) {
  const PgConnection db = lease();
  Transaction transaction(db);
  run(db, "SELECT 1 FROM tours WHERE id = $1 FOR UPDATE", {tourId});
  // With no visible files left, dropUnusedContents below lets go of everything the tour held. An
  // unknown tour passes through all these statements unchanged and answers an empty list.
  run(db, "DELETE FROM live_files WHERE tour_id = $1", {tourId});
  run(db, "UPDATE tours SET status = 'removed', removed_reason = $1, updated_at = $2 WHERE id = $3", {reason, at, tourId});
  std::vector<std::string> unused = dropUnusedContents(db, tourId);
  transaction.commit();
  return unused;
}

std::optional<FileEntry> PostgresTourRecords::liveFile(const std::string& tourId, const std::string& path) {
  const PgConnection db = lease();
  // The tour's status is not looked at: takeOffline leaves these rows in place, so files of an
  // offline tour are still found.
  const Rows rows = run(db, "SELECT sha256, size FROM live_files WHERE tour_id = $1 AND path = $2", {tourId, path});
  if (rows.count() == 0) return std::nullopt;
  return FileEntry{path, rows.text(0, 0), static_cast<std::uint64_t>(rows.number(0, 1))};
}

}  // namespace orivex::tours
