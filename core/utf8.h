#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 reading for the name, path and address rules.
namespace orivex::utf8 {

// Decodes the valid (shortest-form, non-surrogate) UTF-8 sequence at
// text[index] and advances index past it; nothing, index unchanged, otherwise.
std::optional<char32_t> decodeAt(std::string_view text, std::size_t& index);

bool isValid(std::string_view text);

// Characters with the Unicode White_Space property.
constexpr bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace orivex::utf8

namespace orivex {

// Replaces every invalid UTF-8 sequence in text with U+FFFD, one per byte that starts no valid sequence.
std::string toValidUtf8(std::string_view text);

}  // namespace orivex
