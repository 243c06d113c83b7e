/*
 * Runs the ToursServiceTest cases on both databases and the SqliteServiceTest cases on SQLite
 * alone, naming each run after its database.
 */
#include "services/tours/service_fixture.h"

namespace orivex::tours::servicetest {
namespace {

std::string databaseName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

INSTANTIATE_TEST_SUITE_P(Records, ToursServiceTest, ::testing::Values("sqlite", "postgresql"), databaseName);
INSTANTIATE_TEST_SUITE_P(Records, SqliteServiceTest, ::testing::Values("sqlite"), databaseName);

}  // namespace
}  // namespace orivex::tours::servicetest
