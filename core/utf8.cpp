/*
 * Strict UTF-8 decoding and the two text passes built on it. decodeAt reads one sequence and moves
 * the caller's index on success alone; isValid stops at the first failure, while toValidUtf8
 * relies on the unmoved index to step over one bad byte and go on.
 */
#include "core/utf8.h"

namespace orivex::utf8 {

std::optional<char32_t> decodeAt(std::string_view text, std::size_t& index) {
  if (index >= text.size()) return std::nullopt;
  const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byteAt(index);
  if (lead < 0x80) {
    ++index;
    return lead;
  }
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  char32_t value = 0;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte leads begin at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    // After E0, a second byte below A0 would be overlong; after ED, one above 9F would give a
    // surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  // index is below text.size() here, so the subtraction cannot wrap.
  if (length > text.size() - index) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char byte = byteAt(index + k);
    if (k == 1 ? (byte < low || byte > high) : (byte < 0x80 || byte > 0xBF)) return std::nullopt;
    // E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (byte & 0x3F);
  }
  index += length;
  return value;
}

bool isValid(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    // Runs of ASCII are the common case; skip them without decoding.
    if (static_cast<unsigned char>(text[index]) < 0x80) {
      ++index;
      continue;
    }
    if (!decodeAt(text, index)) return false;
  }
  return true;
}

}  // namespace orivex::utf8

namespace orivex {

std::string toValidUtf8(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  std::size_t index = 0;
  while (index < text.size()) {
    const std::size_t start = index;
    if (utf8::decodeAt(text, index)) {
      out.append(text.substr(start, index - start));
    } else {
      out.append(kReplacement);
      // E2 82 41 gives two replacements, then "A".
      ++index;
    }
  }
  return out;
}

}  // namespace orivex
