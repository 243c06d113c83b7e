// libFuzzer target for the preview server's request handling and the package
// path rules. Every input is read as a whole request head (request line and
// header lines) and planned into a reply against a small package folder, with
// the Host check in place; the same bytes are also tried as a target under a
// good Host, and checked by the export name and relative-path rules. A file
// served for a foreign Host, or any answer that would lead out of the folder,
// aborts.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>
#include <algorithm>

#include <unistd.h>

#include "export/package_writer.h"
#include "preview/http_request.h"
#include "store/path_rules.h"

namespace fs = std::filesystem;

namespace {

struct Package {
  fs::path base;
  fs::path root;
  fs::path canonicalRoot;
};

void writeFile(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

const Package& package() {
  static const Package made = [] {
    Package p;
    p.base = fs::temp_directory_path() / ("orivex-request-fuzz-" + std::to_string(getpid()));
    p.root = p.base / "package";
    writeFile(p.root / "index.html", "<html>");
    writeFile(p.root / "assets" / "a b.jpg", "jpeg");
    writeFile(p.root / "assets" / ".hidden", "x");
    writeFile(p.base / "secret.txt", "secret");
    writeFile(p.base / "package-other" / "x.txt", "sibling with a shared prefix");
    std::error_code ignored;
    fs::create_symlink(p.base / "secret.txt", p.root / "link-out.txt", ignored);
    fs::create_directory_symlink(p.base, p.root / "up", ignored);
    p.canonicalRoot = fs::canonical(p.root);
    return p;
  }();
  return made;
}

bool isInside(const fs::path& file, const fs::path& root) {
  auto fileIt = file.begin();
  for (auto rootIt = root.begin(); rootIt != root.end(); ++rootIt, ++fileIt) {
    if (fileIt == file.end() || *fileIt != *rootIt) return false;
  }
  return true;
}

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::uint16_t kPort = 8080;

// Splits a request head into its lines as the server reads them (each up to
// and including its line feed) and plans the reply.
void checkRequest(std::string_view head) {
  using namespace orivex::preview;
  const std::size_t feed = head.find('\n');
  const std::string_view line = head.substr(0, feed == std::string_view::npos ? head.size() : feed + 1);
  const std::optional<RequestLine> request = parseRequestLine(line);
  if (!request) return;
  std::vector<std::string> hosts;
  for (std::size_t start = line.size(); start < head.size();) {
    const std::size_t end = std::min(head.find('\n', start), head.size() - 1) + 1;
    const std::string_view header = head.substr(start, end - start);
    if (header.size() <= 2) break;
    if (std::optional<std::string_view> host = hostHeaderValue(header)) hosts.emplace_back(*host);
    start = end;
  }
  const Reply reply = planReply(*request, hosts, kPort, package().root);
  const bool ownHost = namesThisServer(hosts, kPort);
  require(ownHost || reply.status == 421);
  require(reply.file.has_value() == (reply.status == 200));
  if (const std::optional<fs::path> relative = targetToRelativePath(request->target)) {
    require(relative->is_relative() && !relative->has_root_path() && !relative->empty());
    require(relative->native().find('\0') == std::string::npos);
    for (const fs::path& part : *relative) require(part != ".." && part != "." && !part.empty());
  }
  if (!reply.file) return;
  require(ownHost && request->method != Method::NotAllowed);
  require(isInside(*reply.file, package().canonicalRoot));
  require(fs::is_regular_file(*reply.file));
  require(*reply.file != fs::canonical(package().base / "secret.txt"));
}

void checkPackageRules(std::string_view text) {
  if (orivex::Result<std::string> name = orivex::exporter::safePackageFileName(text)) {
    const std::string& n = name.value();
    require(!n.empty() && n.find_first_of("/\\:") == std::string::npos && n.find("..") == std::string::npos);
    require(n.find('\0') == std::string::npos);
  }
  if (orivex::Result<std::string> path = orivex::store::safePackageRelativePath(text)) {
    const fs::path relative(path.value());
    require(!path.value().empty() && relative.is_relative() && !relative.has_root_path());
    require(path.value().find_first_of(":\\") == std::string::npos);
    for (const fs::path& part : relative) require(part != ".." && part != "." && !part.empty());
    // Joined to a package folder, it stays below it (lexically).
    const fs::path joined = (fs::path("/package") / relative).lexically_normal();
    require(isInside(joined, "/package") && joined != fs::path("/package"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkRequest(text);
  checkRequest("GET " + std::string(text) + " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n");
  checkPackageRules(text);
  return 0;
}
