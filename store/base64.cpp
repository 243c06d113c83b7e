#include "store/base64.h"

#include <array>
#include <cstdint>

namespace orivex::store {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char kPad = '=';
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<std::uint8_t, 256> kDecode = makeDecodeTable();

CommandError invalidSymbol(std::size_t offset, unsigned char byte) {
  return CommandError::invalidAssetContents("Invalid symbol " + std::to_string(byte) + ", offset " +
                                            std::to_string(offset) + ".");
}

// Offset of the first byte in text[begin, end) that is not in the alphabet
// ("=" included), or end when all are.
std::size_t firstInvalid(const unsigned char* text, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    if (kDecode[text[i]] == kInvalid) return i;
  }
  return end;
}

}  // namespace

std::string encodeBase64(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* dst = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    *dst++ = kAlphabet[v >> 18];
    *dst++ = kAlphabet[(v >> 12) & 63];
    *dst++ = kAlphabet[(v >> 6) & 63];
    *dst++ = kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = std::uint32_t{in[i]} << 16;
    if (rest == 2) v |= std::uint32_t{in[i + 1]} << 8;
    *dst++ = kAlphabet[v >> 18];
    *dst++ = kAlphabet[(v >> 12) & 63];
    *dst++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *dst++ = '=';
  }
  return out;
}

// The checks run in a fixed order so that a text with several faults always
// reports the same one: a stray last byte of a 4n+1 text first, then the first
// bad symbol in the complete quads before the last one, then the last quad
// (padding placement, length, padding count, unused bits).
Status decodeBase64Into(std::string_view text, std::string& out) {
  out.clear();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  const std::size_t remainder = length % 4;

  if (remainder == 1) {
    const unsigned char last = in[length - 1];
    if (last != kPad && kDecode[last] == kInvalid) return invalidSymbol(length - 1, last);
  }
  // Everything before the last (possibly partial) quad has no padding.
  std::size_t bodyLength = length - remainder;
  if (remainder == 0) bodyLength = bodyLength >= 4 ? bodyLength - 4 : 0;

  out.resize(bodyLength / 4 * 3 + 3);
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  for (std::size_t i = 0; i < bodyLength; i += 4) {
    const std::uint32_t a = kDecode[in[i]], b = kDecode[in[i + 1]], c = kDecode[in[i + 2]], d = kDecode[in[i + 3]];
    if (((a | b | c | d) & 0xC0) != 0) {  // an invalid symbol (0xFF) or "="
      const std::size_t bad = firstInvalid(in, i, i + 4);
      out.clear();
      return invalidSymbol(bad, in[bad]);
    }
    const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
    dst[0] = static_cast<unsigned char>(v >> 16);
    dst[1] = static_cast<unsigned char>(v >> 8);
    dst[2] = static_cast<unsigned char>(v);
    dst += 3;
  }

  // The last quad: up to four bytes, symbols then at most two "=".
  std::uint32_t morsels[4] = {0, 0, 0, 0};
  std::size_t symbolCount = 0, padCount = 0, firstPad = 0;
  unsigned char lastSymbol = 0;
  const auto fail = [&](CommandError error) -> Status {
    out.clear();
    return error;
  };
  for (std::size_t i = bodyLength; i < length; ++i) {
    const unsigned char byte = in[i];
    const std::size_t position = i - bodyLength;
    if (byte == kPad) {
      if (position < 2) return fail(invalidSymbol(i, byte));
      if (padCount == 0) firstPad = i;
      ++padCount;
      continue;
    }
    if (padCount > 0) return fail(invalidSymbol(firstPad, kPad));
    if (kDecode[byte] == kInvalid) return fail(invalidSymbol(i, byte));
    lastSymbol = byte;
    morsels[symbolCount++] = kDecode[byte];
  }
  if (length > 0 && symbolCount < 2) {
    return fail(CommandError::invalidAssetContents("Invalid input length: " +
                                                   std::to_string(bodyLength + symbolCount)));
  }
  if ((padCount + symbolCount) % 4 != 0) return fail(CommandError::invalidAssetContents("Invalid padding"));

  const std::size_t tailBytes = symbolCount * 6 / 8;
  const std::uint32_t v = (morsels[0] << 26) | (morsels[1] << 20) | (morsels[2] << 14) | (morsels[3] << 8);
  const std::uint32_t unused = ~std::uint32_t{0} >> (tailBytes * 8);
  if ((v & unused) != 0) {
    return fail(CommandError::invalidAssetContents("Invalid last symbol " + std::to_string(lastSymbol) +
                                                   ", offset " + std::to_string(bodyLength + symbolCount - 1) +
                                                   "."));
  }
  for (std::size_t k = 0; k < tailBytes; ++k) *dst++ = static_cast<unsigned char>(v >> (24 - 8 * k));
  out.resize(static_cast<std::size_t>(dst - reinterpret_cast<unsigned char*>(out.data())));
  return Done{};
}

Result<std::string> decodeBase64(std::string_view text) {
  std::string out;
  Status status = decodeBase64Into(text, out);
  if (!status) return status.error();
  return out;
}

}  // namespace orivex::store
