#pragma once

#include <cstdint>
#include <string_view>

namespace orivex::tours {

// What a request's Range header asks of a file: the whole file, one part of it, or nothing it has.
struct ByteRange {
  enum class Kind { Whole, Part, Unsatisfiable };
  Kind kind = Kind::Whole;
  std::uint64_t first = 0;
  std::uint64_t length = 0;
};

// Reads a Range header for a file of `size` bytes. Only a single byte range is served, clamped to the
// file; several ranges, other units and unreadable values ask for the whole file; a range that starts
// past the end cannot be satisfied.
ByteRange byteRangeOf(std::string_view header, std::uint64_t size);

}  // namespace orivex::tours
