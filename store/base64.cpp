#include "store/base64.h"

#include <array>
#include <cstdint>
#include <memory>

namespace orivex::store {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char kPad = '=';
constexpr std::uint32_t kInvalid = 0x80000000;  // above every valid 24-bit group

// One table per position in a quad, each value already shifted into place,
// so that a quad decodes with four lookups and three ORs; an invalid symbol
// (also "=") sets the top bit.
struct DecodeTables {
  std::array<std::uint32_t, 256> shifted[4];
};

constexpr DecodeTables makeDecodeTables() {
  DecodeTables tables{};
  for (int position = 0; position < 4; ++position) {
    for (auto& entry : tables.shifted[position]) entry = kInvalid;
    for (std::uint32_t value = 0; value < 64; ++value) {
      tables.shifted[position][static_cast<unsigned char>(kAlphabet[value])] = value << (18 - 6 * position);
    }
  }
  return tables;
}
constexpr DecodeTables kTables = makeDecodeTables();

bool isSymbol(unsigned char c) { return kTables.shifted[3][c] != kInvalid; }

CommandError invalidSymbol(std::size_t offset, unsigned char byte) {
  return CommandError::invalidAssetContents("Invalid symbol " + std::to_string(byte) + ", offset " +
                                            std::to_string(offset) + ".");
}

// Decodes length bytes of complete quads (length a multiple of 4, no padding)
// into dst. Answers length, or the index of the first byte that is not a symbol.
std::size_t decodeQuads(const unsigned char* in, std::size_t length, unsigned char* dst) {
  const auto& [t0, t1, t2, t3] = kTables.shifted;
  for (std::size_t i = 0; i < length; i += 4) {
    const std::uint32_t v = t0[in[i]] | t1[in[i + 1]] | t2[in[i + 2]] | t3[in[i + 3]];
    if (v & kInvalid) {
      std::size_t bad = i;
      while (isSymbol(in[bad])) ++bad;
      return bad;
    }
    dst[0] = static_cast<unsigned char>(v >> 16);
    dst[1] = static_cast<unsigned char>(v >> 8);
    dst[2] = static_cast<unsigned char>(v);
    dst += 3;
  }
  return length;
}

// How a text divides: everything before the last (possibly partial) quad
// holds no padding and is decoded in bulk; the last quad is checked alone.
// The checks run in a fixed order so that a text with several faults always
// reports the same one: a stray last byte of a 4n+1 text first, then the first
// bad symbol of the bulk, then the last quad.
Result<std::size_t> bulkLength(std::string_view text) {
  const std::size_t length = text.size();
  const std::size_t remainder = length % 4;
  if (remainder == 1) {
    const auto last = static_cast<unsigned char>(text[length - 1]);
    if (last != kPad && !isSymbol(last)) return invalidSymbol(length - 1, last);
  }
  if (remainder != 0) return length - remainder;
  return length >= 4 ? length - 4 : 0;
}

// The last quad: symbols, then at most two "=". Writes up to three bytes to
// out and answers how many.
Result<std::size_t> decodeLastQuad(std::string_view text, std::size_t start, unsigned char* out) {
  std::uint32_t morsels[4] = {0, 0, 0, 0};
  std::size_t symbolCount = 0, padCount = 0, firstPad = 0;
  unsigned char lastSymbol = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == kPad) {
      if (i - start < 2) return invalidSymbol(i, byte);
      if (padCount == 0) firstPad = i;
      ++padCount;
      continue;
    }
    if (padCount > 0) return invalidSymbol(firstPad, kPad);
    if (!isSymbol(byte)) return invalidSymbol(i, byte);
    lastSymbol = byte;
    morsels[symbolCount++] = kTables.shifted[3][byte];
  }
  if (!text.empty() && symbolCount < 2) {
    return CommandError::invalidAssetContents("Invalid input length: " + std::to_string(start + symbolCount));
  }
  if ((padCount + symbolCount) % 4 != 0) return CommandError::invalidAssetContents("Invalid padding");
  const std::size_t byteCount = symbolCount * 6 / 8;
  const std::uint32_t v = (morsels[0] << 26) | (morsels[1] << 20) | (morsels[2] << 14) | (morsels[3] << 8);
  if ((v & (~std::uint32_t{0} >> (byteCount * 8))) != 0) {  // data-free low bits must be zero
    return CommandError::invalidAssetContents("Invalid last symbol " + std::to_string(lastSymbol) + ", offset " +
                                              std::to_string(start + symbolCount - 1) + ".");
  }
  for (std::size_t k = 0; k < byteCount; ++k) out[k] = static_cast<unsigned char>(v >> (24 - 8 * k));
  return byteCount;
}

const unsigned char* bytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

std::string encodeBase64(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  const unsigned char* in = bytesOf(bytes);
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

Status decodeBase64Into(std::string_view text, std::string& out) {
  out.clear();
  Result<std::size_t> bulk = bulkLength(text);
  if (!bulk) return bulk.error();
  out.resize(bulk.value() / 4 * 3 + 3);
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  const std::size_t decoded = decodeQuads(bytesOf(text), bulk.value(), dst);
  if (decoded != bulk.value()) {
    out.clear();
    return invalidSymbol(decoded, bytesOf(text)[decoded]);
  }
  Result<std::size_t> tail = decodeLastQuad(text, bulk.value(), dst + bulk.value() / 4 * 3);
  if (!tail) {
    out.clear();
    return tail.error();
  }
  out.resize(bulk.value() / 4 * 3 + tail.value());
  return Done{};
}

Result<std::string> decodeBase64(std::string_view text) {
  std::string out;
  Status status = decodeBase64Into(text, out);
  if (!status) return status.error();
  return out;
}

Status decodeBase64Streaming(std::string_view text, const std::function<void(std::string_view bytes)>& sink) {
  constexpr std::size_t kPieceText = 4 << 20;  // 4 MiB of text, 3 MiB of bytes
  Result<std::size_t> bulk = bulkLength(text);
  if (!bulk) return bulk.error();
  const std::size_t bufferSize = std::min(bulk.value(), kPieceText) / 4 * 3 + 3;
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(bufferSize);
  const auto handOn = [&](std::size_t size) { sink(std::string_view(reinterpret_cast<const char*>(buffer.get()), size)); };
  for (std::size_t start = 0; start < bulk.value(); start += kPieceText) {
    const std::size_t length = std::min(kPieceText, bulk.value() - start);
    const std::size_t decoded = decodeQuads(bytesOf(text) + start, length, buffer.get());
    if (decoded != length) return invalidSymbol(start + decoded, bytesOf(text)[start + decoded]);
    handOn(length / 4 * 3);
  }
  Result<std::size_t> tail = decodeLastQuad(text, bulk.value(), buffer.get());
  if (!tail) return tail.error();
  if (tail.value() > 0) handOn(tail.value());
  return Done{};
}

}  // namespace orivex::store
