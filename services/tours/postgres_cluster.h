#pragma once

#include <filesystem>
#include <string>

namespace orivex::tours::servicetest {

// A PostgreSQL server for tests, from Debian's packages: a cluster made with initdb in a scratch
// folder, listening only on a Unix socket in that folder, stopped and deleted when the test binary
// ends. PostgreSQL refuses to run as root: as root its programs run as the `postgres` user.
class PostgresCluster {
 public:
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  bool running() const { return problem_.empty(); }
  // Why the server is not running.
  const std::string& problem() const { return problem_; }
  // A new, empty database; answers its postgresql:// address, or "" when it could not be made.
  std::string newDatabase();

 private:
  std::filesystem::path folder_;
  std::string pgCtl_;
  bool started_ = false;
  std::string problem_;
};

// The test binary's one cluster, started on first use.
PostgresCluster& postgresCluster();

}  // namespace orivex::tours::servicetest
