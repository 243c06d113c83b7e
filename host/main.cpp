#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#if defined(__unix__)
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/app_identity.h"
#include "core/command_records.h"
#include "host/commands.h"
#include "preview/preview_server.h"
#include "core/json_reader.h"
#include "host/window_launch.h"
#include "platform/console.h"

namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  orivex-studio                     open the studio window\n"
    "  orivex-studio --automation        open the window for a WebKitWebDriver session\n"
    "  orivex-studio serve DIR [--port N]  serve a folder on http://127.0.0.1 until interrupted\n"
    "  orivex-studio invoke NAME JSON    run one command and print its JSON result\n"
    "                                    (JSON may be - to read it from standard input, or @FILE)\n";

// Opens a file named by UTF-8 text (Windows' fopen reads names in the ANSI code page).
std::FILE* openForReading(std::string_view name) {
#ifdef _WIN32
  return _wfopen(orivex::pathFromText(name).c_str(), L"rb");
#else
  return std::fopen(std::string(name).c_str(), "rb");
#endif
}

// The JSON argument of invoke: the text itself, "-" for standard input, or
// "@FILE" for a file's contents (large arguments exceed the command-line limit).
// Read into one uninitialised buffer: an imported video's Base64 text can be
// hundreds of megabytes.
class ArgumentText {
 public:
  ArgumentText() = default;
  ArgumentText(const ArgumentText&) = delete;
  ArgumentText& operator=(const ArgumentText&) = delete;
  ~ArgumentText() { release(); }

  bool read(std::string_view argument) {
    if (argument != "-" && !argument.starts_with('@')) {
      view_ = argument;
      return true;
    }
    std::FILE* in = argument == "-" ? stdin : openForReading(argument.substr(1));
    if (in == nullptr) return false;
    const bool ok = map(in) || readAll(in);
    if (in != stdin) std::fclose(in);
    return ok;
  }

  std::string_view view() const { return view_; }

  void release() {
#if defined(__unix__)
    if (mapped_ != nullptr) ::munmap(mapped_, view_.size());
    mapped_ = nullptr;
#endif
    buffer_.reset();
    view_ = {};
  }

 private:
  // A regular file is mapped rather than copied.
  bool map([[maybe_unused]] std::FILE* in) {
#if defined(__unix__)
    const int fd = ::fileno(in);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return false;
    if (::lseek(fd, 0, SEEK_CUR) != 0) return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapped == MAP_FAILED) return false;
    mapped_ = mapped;
    view_ = std::string_view(static_cast<const char*>(mapped), size);
    return true;
#else
    return false;
#endif
  }

  bool readAll(std::FILE* in) {
    std::size_t capacity = 1 << 20, used = 0;
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity);
    while (true) {
      used += std::fread(buffer_.get() + used, 1, capacity - used, in);
      if (used < capacity) break;
      auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::copy(buffer_.get(), buffer_.get() + used, larger.get());
      buffer_ = std::move(larger);
      capacity *= 2;
    }
    view_ = std::string_view(buffer_.get(), used);
    return !std::ferror(in);
  }

  void* mapped_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::string_view view_;
};

// Why text that parseJsonFast refused is not usable JSON, in the general
// parser's words: a syntax fault, or a number too large for a double (which
// it reports as a range error). Text it accepts nests too deeply.
std::string whyNotJson(std::string_view text) {
  try {
    const orivex::Json parsed = orivex::Json::parse(text);
  } catch (const orivex::Json::exception& error) {
    return error.what();
  }
  return "the values nest deeper than 512 levels";
}

// `invoke NAME JSON`: exit 0 with the result on stdout, 1 with the command's
// error text on stderr, 2 when the call itself is malformed.
int runInvoke(const std::vector<std::string>& argv) {
  if (argv.size() != 4) {
    std::cerr << "invoke needs a command name and one JSON argument object\n" << kUsage;
    return 2;
  }
  ArgumentText argumentText;
  if (!argumentText.read(argv[3])) {
    std::cerr << "Could not read the JSON arguments from "
              << (argv[3].starts_with('@') ? argv[3].substr(1) : std::string("standard input")) << "\n";
    return 2;
  }
  std::optional<orivex::Json> args = orivex::parseJsonFast(argumentText.view());
  if (!args) {
    std::cerr << "The arguments are not valid JSON: " << whyNotJson(argumentText.view()) << "\n";
    return 2;
  }
  argumentText.release();
  orivex::CommandTable table = orivex::makeCommandTable(orivex::HostEnvironment::fromPlatform());
  orivex::CommandOutcome outcome = table.invoke(argv[2], *args);
  switch (outcome.status) {
    case orivex::CommandOutcome::Status::Ok:
      // A result never ends the process: text that is not UTF-8 is written with replacement characters.
      std::cout << outcome.result.dump(-1, ' ', false, orivex::Json::error_handler_t::replace) << "\n";
      return 0;
    case orivex::CommandOutcome::Status::Failed:
      std::cerr << outcome.errorText << "\n";
      return 1;
    default:
      std::cerr << outcome.errorText << "\n";
      return 2;
  }
}

// `serve DIR [--port N]`: serves DIR with the preview server on 127.0.0.1
// (port N, or one the system picks), prints the address as the first line of
// standard output and serves until asked to stop (Ctrl+C, SIGTERM). Exit 0
// when stopped, 1 when the folder cannot be served, 2 for malformed arguments.
int runServe(const std::vector<std::string>& argv) {
  const bool withPort = argv.size() == 5 && argv[3] == "--port";
  if (argv.size() != 3 && !withPort) {
    std::cerr << "serve needs a folder and optionally --port N\n" << kUsage;
    return 2;
  }
  unsigned port = 0;
  if (withPort) {
    const std::string_view text = argv[4];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port > 65535) {
      std::cerr << "The port must be a number from 0 to 65535\n";
      return 2;
    }
  }
  std::error_code error;
  const std::filesystem::path root = std::filesystem::absolute(orivex::pathFromText(argv[2]), error);
  if (error || !std::filesystem::is_directory(root, error)) {
    std::cerr << "Not a folder: " << argv[2] << "\n";
    return 1;
  }
  std::string whyNot;
  if (!orivex::platform::StopRequest::prepare(whyNot)) {
    std::cerr << "Could not prepare for being stopped: " << whyNot << "\n";
    return 1;
  }
  auto server = orivex::preview::PreviewServer::start(root, static_cast<std::uint16_t>(port));
  if (!server) {
    std::cerr << server.error().displayText() << "\n";
    return 1;
  }
  std::cout << server.value()->address() << std::endl;
  orivex::platform::StopRequest::wait();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = orivex::platform::commandLineArguments(argc, argv);
  if (arguments.size() >= 2 && arguments[1] == "invoke") return runInvoke(arguments);
  if (arguments.size() >= 2 && arguments[1] == "serve") return runServe(arguments);
  // No arguments (or only --automation, for a WebDriver session): the studio window.
  bool window = true;
  for (int i = 1; i < argc; ++i) window = window && std::string_view(argv[i]) == "--automation";
  if (window) return openStudioWindow(argc, argv);
  std::cerr << kUsage;
  return 2;
}
