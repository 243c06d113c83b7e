/*
 * Runs a throwaway PostgreSQL server for tests by calling its command-line programs through the
 * shell. The constructor makes a scratch folder, fills it with initdb and starts the server; a
 * step that fails leaves its reason in `problem_`, which is what running() looks at. newDatabase()
 * then makes databases over the Unix socket in that folder, and the destructor stops the server
 * before it deletes the folder.
 */
#include "services/tours/postgres_cluster.h"

#include <glob.h>
#include <unistd.h>

#include <cstdlib>

#include "services/tours/secrets.h"

namespace orivex::tours::servicetest {

namespace fs = std::filesystem;

namespace {

// The folder of PostgreSQL's programs (initdb, pg_ctl), or empty when the server is not installed.
std::string serverPrograms() {
  glob_t found{};
  std::string folder;
  // glob sorts its paths as text, so the last match is taken: with 15 and 16 installed, that is
  // 16.
  if (glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    folder = fs::path(found.gl_pathv[found.gl_pathc - 1]).parent_path().string();
  }
  globfree(&found);
  return folder;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

PostgresCluster::PostgresCluster() {
  const std::string programs = serverPrograms();
  if (programs.empty()) {
    problem_ = "PostgreSQL's server is not installed (Debian's postgresql package; scripts/setup.sh installs it)";
    return;
  }
  folder_ = fs::temp_directory_path() / ("orivex-pg-" + randomHex(6));
  fs::create_directories(folder_);
  const bool root = geteuid() == 0;
  const std::string as = root ? "runuser -u postgres -- " : "";
  // The folder was just made by root, and initdb, running as postgres, has to create `data` inside
  // it.
  if (root && !run("chown postgres " + folder_.string())) {
    problem_ = "could not give " + folder_.string() + " to the postgres user";
    return;
  }
  const std::string data = (folder_ / "data").string();
  const std::string initdbLog = (folder_ / "initdb.log").string();
  if (!run(as + programs + "/initdb -N -D " + data + " -A trust -U orivex > " + initdbLog + " 2>&1")) {
    problem_ = "initdb failed; see " + initdbLog;
    return;
  }
  // A scratch cluster: nothing in it needs to survive a crash of the machine.
  pgCtl_ = as + programs + "/pg_ctl -D " + data;
  const std::string serverLog = (folder_ / "server.log").string();
  // -w waits until the server accepts connections, so newDatabase() can connect as soon as the
  // constructor is done.
  started_ = run(pgCtl_ + " -o \"-k " + folder_.string() + " -c listen_addresses='' -c fsync=off -c shared_buffers=16MB\" -l " +
                 serverLog + " -w start > /dev/null");
  if (!started_) problem_ = "the PostgreSQL server did not start; see " + serverLog;
}

PostgresCluster::~PostgresCluster() {
  if (started_) run(pgCtl_ + " -m immediate stop > /dev/null 2>&1");
  if (!folder_.empty()) fs::remove_all(folder_);
}

std::string PostgresCluster::newDatabase() {
  if (!running()) return "";
  const std::string name = "tours_" + randomHex(6);
  const std::string address = "postgresql://orivex@/" + name + "?host=" + folder_.string();
  // CREATE DATABASE needs a connection to a database that exists already, so psql goes through
  // `postgres`, which initdb makes.
  return run("psql -q -d 'postgresql://orivex@/postgres?host=" + folder_.string() + "' -c 'CREATE DATABASE " + name + "'") ? address : "";
}

PostgresCluster& postgresCluster() {
  static PostgresCluster cluster;
  return cluster;
}

}  // namespace orivex::tours::servicetest
