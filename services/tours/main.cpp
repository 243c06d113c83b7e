// orivex-tours: the self-hostable tours service.
//   orivex-tours --data DIR [--database postgresql://…] [--port N] [--host ADDRESS] [--public-url URL]
//                [--tours-url URL]
//                [--max-file-bytes N] [--max-tour-bytes N] [--max-total-bytes N]
//                [--unpublished-lease-hours N] [--max-connections-per-address N]
//                [--paused MESSAGE] [--test-faults]
// Prints its base address as the first line of standard output and serves until SIGINT or SIGTERM.
//   orivex-tours --data DIR --remove-tour TOUR_ID [--reason TEXT]
// Removes a tour for good (for the operator, e.g. after an abuse report): its link answers 410 and
// its owner is told the reason.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>
#include <thread>

#include "services/tours/disk_blobs.h"
#include "services/tours/postgres_records.h"
#include "services/tours/sqlite_records.h"
#include "services/tours/tours_service.h"

namespace {

// Printed to standard error after each complaint about the command line.
constexpr const char* kUsage =
    "Usage: orivex-tours --data DIR [--database postgresql://...] [--port N] [--host ADDRESS] [--public-url URL]\n"
    "                    [--tours-url URL]\n"
    "                    [--max-file-bytes N] [--max-tour-bytes N] [--max-total-bytes N]\n"
    "                    [--unpublished-lease-hours N] [--max-connections-per-address N]\n"
    "                    [--paused MESSAGE] [--test-faults]\n"
    "       orivex-tours --data DIR --remove-tour TOUR_ID [--reason TEXT]\n";

// Accepts a plain decimal number from 0 to max. An empty text, a sign, trailing characters or an
// overflow gives false. A number above max also gives false, though value has been changed by
// then.
bool readNumber(std::string_view text, std::uint64_t max, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value <= max;
}

// The outcome of the command line, used by both ways of running: serving and removing a tour.
struct Arguments {
  std::filesystem::path data;
  orivex::tours::ServiceOptions options;
  // A PostgreSQL address for the records; empty: SQLite in the data folder.
  std::string database;
  // When this is not empty, the program removes that tour and exits instead of serving.
  std::string removeTour;
  std::string reason;
};

// Reads the command line; false (after saying why) when it is malformed.
bool readArguments(int argc, char** argv, Arguments& arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    // The one option without a value, so it is handled before the next argument is taken as one.
    if (name == "--test-faults") {
      arguments.options.testFaults = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::cerr << name << " needs a value\n" << kUsage;
      return false;
    }
    // Moves i past the value, so the loop goes on with the next option name.
    const std::string_view value = argv[++i];
    std::uint64_t number = 0;
    if (name == "--data") {
      arguments.data = std::string(value);
    } else if (name == "--host") {
      arguments.options.host = std::string(value);
    } else if (name == "--public-url") {
      arguments.options.publicUrl = std::string(value);
    } else if (name == "--database" && (value.rfind("postgresql://", 0) == 0 || value.rfind("postgres://", 0) == 0)) {
      arguments.database = std::string(value);
    } else if (name == "--tours-url") {
      arguments.options.toursUrl = std::string(value);
    } else if (name == "--remove-tour") {
      arguments.removeTour = std::string(value);
    } else if (name == "--reason") {
      arguments.reason = std::string(value);
    } else if (name == "--paused") {
      arguments.options.pausedMessage = std::string(value);
    } else if (name == "--port" && readNumber(value, 65535, number)) {
      arguments.options.port = static_cast<std::uint16_t>(number);
    } else if (name == "--max-file-bytes" && readNumber(value, UINT64_MAX / 4, number) && number > 0) {
      arguments.options.maxFileBytes = number;
    } else if (name == "--max-connections-per-address" && readNumber(value, 100000, number)) {
      arguments.options.limits.maxConnectionsPerAddress = static_cast<std::size_t>(number);
    } else if (name == "--max-total-bytes" && readNumber(value, UINT64_MAX / 4, number)) {
      arguments.options.maxTotalBytes = number;
    } else if (name == "--unpublished-lease-hours" && readNumber(value, 24 * 365 * 10, number)) {
      arguments.options.unpublishedLease = std::chrono::hours(number);
    } else if (name == "--max-tour-bytes" && readNumber(value, UINT64_MAX / 4, number) && number > 0) {
      arguments.options.maxTourBytes = number;
    } else {
      // Both an unknown name and a known name with a bad value arrive here.
      std::cerr << "Not a usable option: " << name << " " << value << "\n" << kUsage;
      return false;
    }
  }
  // Checked after the loop, so the options may come in any order.
  if (arguments.data.empty()) {
    std::cerr << "--data DIR is needed\n" << kUsage;
    return false;
  }
  return true;
}

// The signal handler cannot capture anything, so it finds the write end of the stop pipe through
// this global.
int gStopWrite = -1;

// The clock is read in whole seconds, so the milliseconds are written as a fixed .000. The text
// has 24 characters and fits the buffer.
std::string isoNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
  return text;
}

// Serving and removing both open the records through here, so an operator removing a tour has to
// pass the same --data and --database as the service uses.
std::unique_ptr<orivex::tours::TourRecords> openRecords(const Arguments& arguments) {
  if (!arguments.database.empty()) return std::make_unique<orivex::tours::PostgresTourRecords>(arguments.database);
  return std::make_unique<orivex::tours::SqliteTourRecords>(arguments.data / "tours.sqlite3");
}

// Returns the exit code of the process. It leaves the incoming folder alone, because a running
// service may be receiving uploads there.
int removeTour(const Arguments& arguments) {
  const std::unique_ptr<orivex::tours::TourRecords> opened = openRecords(arguments);
  orivex::tours::TourRecords& records = *opened;
  orivex::tours::DiskBlobStore blobs(arguments.data / "blobs");
  const std::optional<orivex::tours::TourRecord> tour = records.find(arguments.removeTour);
  if (!tour) {
    std::cerr << "There is no tour " << arguments.removeTour << "\n";
    return 1;
  }
  // The records are changed first and the files deleted afterwards. If the process stops in
  // between, some files stay behind without use, but no record is left pointing at content this
  // loop deleted.
  for (const std::string& unused : records.remove(tour->id, arguments.reason, isoNow())) blobs.remove(unused);
  std::cout << "Removed " << tour->slug << "\n";
  return 0;
}

}  // namespace

// Exits with 2 for a malformed command line, 1 for a failure while starting or running, and 0
// after a normal stop.
int main(int argc, char** argv) {
  Arguments arguments;
  if (!readArguments(argc, argv, arguments)) return 2;
  // Removal is done before any signal handling is set up, since it runs once and needs no stop
  // pipe.
  if (!arguments.removeTour.empty()) {
    try {
      return removeTour(arguments);
    } catch (const std::exception& error) {
      std::cerr << error.what() << "\n";
      return 1;
    }
  }
  // Without this, writing to a pipe or socket whose other end has closed could end the whole
  // process.
  signal(SIGPIPE, SIG_IGN);
  int stopPipe[2];
  if (pipe2(stopPipe, O_CLOEXEC) != 0) return 1;
  // Has to be set before the handlers are installed, or an early signal would write to descriptor
  // -1.
  gStopWrite = stopPipe[1];
  struct sigaction onStop {};
  // A handler may call just a few functions, and write is one of them. It sends one byte, and the
  // main thread does the real stopping.
  onStop.sa_handler = [](int) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = write(gStopWrite, &stop, 1);
  };
  sigemptyset(&onStop.sa_mask);
  sigaction(SIGINT, &onStop, nullptr);
  sigaction(SIGTERM, &onStop, nullptr);
  try {
    // SQLite creates its database file but not the folder around it, so the folder must exist
    // before the records are opened.
    std::filesystem::create_directories(arguments.data);
    const std::unique_ptr<orivex::tours::TourRecords> records = openRecords(arguments);
    orivex::tours::DiskBlobStore blobs(arguments.data / "blobs");
    // Instances sharing one database share the content folder too: another one's uploads may be arriving.
    if (arguments.database.empty()) blobs.discardUnfinishedUploads();
    // Declared after the records and blobs it is given, so it is destroyed before them.
    orivex::tours::ToursService service(arguments.options, *records, blobs);
    // Binding comes before the address is printed, so a reader of that line does not get an
    // address that could not be taken.
    if (!service.bind()) {
      std::cerr << "Could not listen on " << arguments.options.host << " port " << arguments.options.port << "\n";
      return 1;
    }
    // endl flushes, so a program reading this through a pipe gets the address at once.
    std::cout << service.baseUrl() << std::endl;
    // The warning goes to standard error, which leaves standard output to the address.
    if (arguments.options.toursUrl.empty() && !arguments.options.publicUrl.empty()) {
      std::cerr << "Tours are served on the API's origin, sharing it with each other; on the internet give them "
                   "their own with --tours-url.\n";
    }
    // run() gets its own thread so that this one can wait for the stop byte.
    std::thread serving([&service] { service.run(); });
    char stop = 0;
    // A signal can interrupt the read, but its handler has already put the byte in the pipe, so
    // the next read returns it.
    while (read(stopPipe[0], &stop, 1) < 0 && errno == EINTR) {
    }
    service.stop();
    // The thread uses service by reference and must have ended before service is destroyed;
    // destroying a thread not yet joined would also end the process.
    serving.join();
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
