/*
 * Answers request addresses from a table of Brotli-compressed files held in memory. An address is
 * first reduced to a decoded path by requestPathOf; serve then resolves that path to an entry,
 * unpacks it and returns an owned copy with its content type. The table stores only pointers to
 * the entries, and each serve call decompresses afresh.
 */
#include "host/shell/resource_table.h"

#include <brotli/decode.h>

namespace orivex::shell {

namespace {

constexpr std::string_view kStartPage = "/index.html";

// Shown when the executable was built without the editor's web build.
constexpr std::string_view kNotBuiltPage =
    "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Orivex Studio</title>\n"
    "<style>body{font:16px system-ui,sans-serif;margin:0;display:grid;place-items:center;height:100vh;"
    "background:#18181b;color:#e4e4e7}main{max-width:32rem;padding:2rem}h1{font-size:1.4rem}"
    "code{background:#27272a;padding:0 .3em;border-radius:4px}</style></head>\n"
    "<body><main><h1>Orivex Studio</h1><p>The editor was not built into this program. Run "
    "<code>npm run build</code>, then build the program again (<code>make run</code> does both).</p>"
    "</main></body></html>\n";

// Value of one hex digit in either case, or -1 for other characters: 'b' gives 98 - 97 + 10 = 11.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Keeps pointers into the span, so the entries must outlive the table and stay where they are.
// With duplicate paths the first entry wins, since emplace leaves an existing key alone.
ResourceTable::ResourceTable(std::span<const EmbeddedResource> entries) {
  for (const EmbeddedResource& entry : entries) byPath_.emplace(entry.path, &entry);
}

const EmbeddedResource* ResourceTable::find(std::string_view path) const {
  auto it = byPath_.find(path);
  return it == byPath_.end() ? nullptr : it->second;
}

const EmbeddedResource* ResourceTable::resolve(std::string_view requestPath) const {
  std::string path(requestPath);
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  if (const EmbeddedResource* entry = find(path)) return entry;
  if (const EmbeddedResource* entry = find(path + ".html")) return entry;
  // The leading slash added above means path is not empty here, which back() requires.
  std::string index = path.back() == '/' ? path + "index.html" : path + "/index.html";
  if (const EmbeddedResource* entry = find(index)) return entry;
  return find(kStartPage);
}

std::optional<ServedResource> ResourceTable::serve(std::string_view requestPath) const {
  const EmbeddedResource* entry = resolve(requestPath);
  if (entry == nullptr) {
    return ServedResource{std::string(kStartPage), "text/html; charset=utf-8", std::string(kNotBuiltPage)};
  }
  std::optional<std::string> body = decompress(*entry);
  // A damaged entry ends the request here; it is not replaced by the start page.
  if (!body) return std::nullopt;
  return ServedResource{entry->path, entry->mimeType, std::move(*body)};
}

std::optional<std::string> decompress(const EmbeddedResource& entry) {
  std::string out(entry.originalSize, '\0');
  // Passed in as the room in the buffer and set by the decoder to the bytes written. A longer
  // stream fails for lack of room, a shorter one fails the size comparison.
  std::size_t decodedSize = out.size();
  BrotliDecoderResult result =
      BrotliDecoderDecompress(entry.compressedSize, entry.data, &decodedSize, reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != entry.originalSize) return std::nullopt;
  return out;
}

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied as it stands. Decoding is
    // a single pass: "%2520" becomes "%20", not a space.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string requestPathOf(std::string_view uri) {
  // Query and fragment go before decoding, so an escaped "%3F" stays in the path as "?". Cutting
  // them first also keeps a "://" inside a query from being taken for the scheme.
  std::size_t end = uri.find_first_of("?#");
  if (end != std::string_view::npos) uri = uri.substr(0, end);
  std::size_t scheme = uri.find("://");
  if (scheme != std::string_view::npos) {
    std::size_t pathStart = uri.find('/', scheme + 3);
    uri = pathStart == std::string_view::npos ? std::string_view() : uri.substr(pathStart);
  }
  std::string path = percentDecode(uri);
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

}  // namespace orivex::shell
