/*
 * Turns a Range header and a file size into the offset and length to send. The unit is cut off,
 * the numbers around the dash are parsed strictly, and a Part comes out non-empty and inside the
 * file. A Whole result leaves first and length at 0.
 */
#include "services/tours/byte_range.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace orivex::tours {
namespace {

std::optional<std::uint64_t> numberOf(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so "12x" is caught by the end check and an
  // overflowing number by the error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ByteRange byteRangeOf(std::string_view header, std::uint64_t size) {
  static constexpr std::string_view kUnit = "bytes=";
  const ByteRange whole;
  const ByteRange unsatisfiable{ByteRange::Kind::Unsatisfiable, 0, 0};
  if (header.substr(0, kUnit.size()) != kUnit) return whole;
  const std::string_view spec = header.substr(kUnit.size());
  const std::size_t dash = spec.find('-');
  if (spec.find(',') != std::string_view::npos || dash == std::string_view::npos) return whole;
  const std::optional<std::uint64_t> first = numberOf(spec.substr(0, dash));
  const std::optional<std::uint64_t> last = numberOf(spec.substr(dash + 1));
  if (!first) {
    // The last `*last` bytes.
    if (!last) return whole;
    if (*last == 0 || size == 0) return unsatisfiable;
    // For "bytes=-500" on a 200-byte file this gives 200 bytes from offset 0.
    const std::uint64_t length = std::min(*last, size);
    return {ByteRange::Kind::Part, size - length, length};
  }
  if (last && *last < *first) return whole;
  if (*first >= size) return unsatisfiable;
  // The check above ensures size is at least 1, so size - 1 cannot wrap. With size 1000,
  // "bytes=900-2000" ends at 999 and has length 100.
  const std::uint64_t end = last ? std::min(*last, size - 1) : size - 1;
  return {ByteRange::Kind::Part, *first, end - *first + 1};
}

}  // namespace orivex::tours
