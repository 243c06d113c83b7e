#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/shell/embedded_resources.h"

namespace orivex::shell {

// A decompressed file ready to answer a request.
struct ServedResource {
  std::string path;      // the table entry that answered
  std::string mimeType;
  std::string body;
};

// The editor's files under the application's own origin. A request for a path that is not in the
// table is tried as path + ".html", then path + "/index.html", and finally answered with /index.html,
// so the single-page editor can use its own routes.
class ResourceTable {
 public:
  explicit ResourceTable(std::span<const EmbeddedResource> entries);

  std::size_t size() const { return byPath_.size(); }
  const EmbeddedResource* find(std::string_view path) const;
  // The entry that answers a request path after the fallbacks, or null when even /index.html is absent.
  const EmbeddedResource* resolve(std::string_view requestPath) const;
  // Resolves and decompresses. When the table has no /index.html (the web build was not run), every
  // request gets a small built-in page that says so. None when a stored stream is damaged.
  std::optional<ServedResource> serve(std::string_view requestPath) const;

 private:
  std::map<std::string, const EmbeddedResource*, std::less<>> byPath_;
};

// Decompresses one entry; none when the stream is damaged or its size differs from the stored size.
std::optional<std::string> decompress(const EmbeddedResource& entry);

// The path part of a request address ("orivex://app/a%20b?x#y" → "/a b"); "/" when empty.
std::string requestPathOf(std::string_view uri);

// Decodes %XX escapes; invalid escapes are kept as written.
std::string percentDecode(std::string_view text);

}  // namespace orivex::shell
