#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Small UTF-8 helpers shared by the request parser of the preview server and
// the address check of open_in_browser.
namespace orivex::unicode {

// Decodes the UTF-8 sequence starting at text[index]. Answers the code point
// and advances index past it, or nothing when the bytes there are not a valid
// (shortest-form, non-surrogate) sequence; index is then left unchanged.
inline std::optional<char32_t> decodeUtf8At(std::string_view text, std::size_t& index) {
  const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (index >= text.size()) return std::nullopt;
  const unsigned char lead = byteAt(index);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  char32_t value = 0;
  if (lead < 0x80) {
    ++index;
    return static_cast<char32_t>(lead);
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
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
  if (index + length > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char byte = byteAt(index + k);
    const bool inRange = k == 1 ? (byte >= low && byte <= high) : (byte >= 0x80 && byte <= 0xBF);
    if (!inRange) return std::nullopt;
    value = (value << 6) | (byte & 0x3F);
  }
  index += length;
  return value;
}

inline bool isValidUtf8(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    if (!decodeUtf8At(text, index)) return false;
  }
  return true;
}

// The characters with the Unicode White_Space property.
constexpr bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// C0 and C1 control characters and DEL.
constexpr bool isControl(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

}  // namespace orivex::unicode
