#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "host/shell/expected.h"

// One GET of an address for the update installer, with the operating system's or the network
// library's HTTP client. Redirects are followed (at most 5) to https addresses only.
namespace orivex::update {

// Where the body goes: `write` takes each chunk and answers false to stop; more than `limit` bytes
// end the transfer with "larger than allowed".
struct DownloadSink {
  std::function<bool(const char* data, std::size_t size)> write;
  std::size_t limit = 0;
  std::size_t written = 0;
  bool overLimit = false;

  // Takes one chunk; false when it would pass the limit or the writer refused it.
  bool take(const char* data, std::size_t size) {
    if (written + size > limit) {
      overLimit = true;
      return false;
    }
    written += size;
    return write(data, size);
  }
};

// `protocol` is the scheme the first address must have ("https", or "http" for the loopback feed of
// the installer's own tests). Errors read "Could not download <url>: <reason>" or "The download from
// <url> is larger than allowed".
Outcome httpGet(const std::string& url, std::string_view protocol, DownloadSink& sink);

}  // namespace orivex::update
