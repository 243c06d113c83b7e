/*
 * Parses a JSON text in one forward pass by recursive descent, tuned for documents dominated by a
 * few very long strings. parseValue() looks at the next character and hands over to the parser for
 * that kind of value, and each one moves the shared cursor pos_ past what it consumed. A false
 * from any of them ends the whole parse, so partly filled outputs never reach the caller. Strings
 * of plain ASCII are copied in one piece; the others are decoded byte by byte, and numbers go to
 * the general parser.
 */
#include "core/json_reader.h"

#include <cstdint>
#include <string>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "core/utf8.h"

namespace orivex {

namespace {

// Each nested array or object uses more call stack, so depth is capped. The outermost value has
// depth 0 and the first refused depth is 513.
constexpr int kMaxDepth = 512;
constexpr std::size_t kLargeString = 8 << 20;

// Reserves room for a large string and asks the system to back it with huge
// pages where it can: filling 100 MB of fresh memory otherwise costs one page
// fault per 4 KiB, which outweighs the copying itself.
void prepareLargeString(std::string& out, std::size_t length) {
  out.reserve(length);
#ifdef __linux__
  constexpr std::uintptr_t kHugePage = 2 << 20;
  // Only whole 2 MiB pages inside the buffer can be advised, so begin rounds up and end rounds
  // down. For data at 0x7f0000000010 and a length of 8 MiB, that leaves 0x7f0000200000 to
  // 0x7f0000800000, three pages. The result is ignored because the call is only a hint.
  const auto begin = (reinterpret_cast<std::uintptr_t>(out.data()) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(out.data()) + length) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// Good for one document, as pos_ is not reset. pos_ stays at or below text_.size(), which keeps
// substr() from throwing and the size subtractions from wrapping.
class FastParser {
 public:
  explicit FastParser(std::string_view text) : text_(text) {}

  std::optional<Json> parseDocument() {
    Json value;
    if (!parseValue(value, 0)) return std::nullopt;
    skipBlanks();
    // Anything but blanks after the value, as in {"a":1} x, makes the text invalid.
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skipBlanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool parseValue(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    skipBlanks();
    if (pos_ >= text_.size()) return false;
    switch (text_[pos_]) {
      case '{': return parseObject(out, depth);
      case '[': return parseArray(out, depth);
      case '"': {
        std::string value;
        if (!parseString(value)) return false;
        out = Json(std::move(value));
        return true;
      }
      // out is set before the word is checked; on a mismatch such as "tru" the false result
      // discards it.
      case 't': out = true; return literal("true");
      case 'f': out = false; return literal("false");
      case 'n': out = nullptr; return literal("null");
      default: return parseNumber(out);
    }
  }

  bool parseObject(Json& out, int depth) {
    ++pos_;  // '{'
    out = Json::object();
    skipBlanks();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return true;
    }
    while (true) {
      skipBlanks();
      std::string key;
      // After a comma this also refuses a trailing one: {"a":1,} has } where a key must start.
      if (pos_ >= text_.size() || text_[pos_] != '"' || !parseString(key)) return false;
      skipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != ':') return false;
      ++pos_;
      Json value;
      if (!parseValue(value, depth + 1)) return false;
      out[key] = std::move(value);  // a repeated key keeps its place and takes the last value
      skipBlanks();
      if (pos_ >= text_.size()) return false;
      if (text_[pos_] == '}') {
        ++pos_;
        return true;
      }
      if (text_[pos_] != ',') return false;
      ++pos_;
    }
  }

  bool parseArray(Json& out, int depth) {
    ++pos_;  // '['
    out = Json::array();
    skipBlanks();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      Json value;
      if (!parseValue(value, depth + 1)) return false;
      out.push_back(std::move(value));
      skipBlanks();
      if (pos_ >= text_.size()) return false;
      if (text_[pos_] == ']') {
        ++pos_;
        return true;
      }
      if (text_[pos_] != ',') return false;
      ++pos_;
    }
  }

  // Numbers are rare in command arguments; the general parser reads each one
  // so that integers, unsigned integers and doubles come out exactly as it
  // makes them.
  bool parseNumber(Json& out) {
    const std::size_t start = pos_;
    const auto isNumberChar = [](char c) {
      return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    };
    while (pos_ < text_.size() && isNumberChar(text_[pos_])) ++pos_;
    // No number character at all means the value starts with something JSON does not allow,
    // including the ] of [1,].
    if (pos_ == start) return false;
    // The run may still be malformed, such as 01 or 1-2; without exceptions the parser then gives
    // a discarded value.
    out = Json::parse(text_.substr(start, pos_ - start), nullptr, /*allow_exceptions=*/false);
    return !out.is_discarded() && out.is_number();
  }

  static bool isSpecial(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x80; }

  // Index of the first quote, backslash, control character or non-ASCII byte
  // at or after from (text_.size() when there is none). Blocks of 64 plain
  // bytes are skipped with one branch-free test the compiler vectorises.
  std::size_t findSpecial(std::size_t from) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    std::size_t i = from;
    constexpr std::size_t kBlock = 64;
    while (text_.size() - i >= kBlock) {
      unsigned char special = 0;
      for (std::size_t k = 0; k < kBlock; ++k) {
        const unsigned char c = bytes[i + k];
        special |= static_cast<unsigned char>((c == '"') | (c == '\\') | (c < 0x20) | (c >= 0x80));
      }
      // The block holds a special byte, but not yet known where; i stays at its start and the loop
      // below finds it.
      if (special != 0) break;
      i += kBlock;
    }
    while (i < text_.size() && !isSpecial(bytes[i])) ++i;
    return i;
  }

  bool parseString(std::string& out) {
    ++pos_;  // opening quote
    const std::size_t end = findSpecial(pos_);
    // The run ended at the closing quote, so it has no escapes and is pure ASCII, and needs
    // neither decoding nor a UTF-8 check. Otherwise pos_ has not moved and the slow path starts
    // again from the first character.
    if (end < text_.size() && text_[end] == '"') {
      const std::size_t length = end - pos_;
      if (length >= kLargeString) prepareLargeString(out, length);
      out.assign(text_.data() + pos_, length);
      pos_ = end + 1;
      return true;
    }
    return parseStringSlowly(out);
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool readHex4(unsigned& value) {
    if (text_.size() - pos_ < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hexDigit(text_[pos_ + i]);
      if (digit < 0) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    pos_ += 4;
    return true;
  }

  // U+00E9 takes the two-byte branch: 0xC0 | 3 is 0xC3 and 0x80 | 0x29 is 0xA9. The caller passes
  // no surrogates and nothing above U+10FFFF.
  static void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Strings with escapes or non-ASCII characters; pos_ is just past the opening quote.
  bool parseStringSlowly(std::string& out) {
    out.clear();
    bool hasNonAscii = false;
    while (pos_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[pos_++]);
      // Escapes append only well-formed UTF-8, so the check is needed just when raw bytes of 0x80
      // or above were copied.
      if (c == '"') return !hasNonAscii || utf8::isValid(out);
      if (c < 0x20) return false;
      if (c != '\\') {
        hasNonAscii |= c >= 0x80;
        out += static_cast<char>(c);
        continue;
      }
      if (pos_ >= text_.size()) return false;
      switch (text_[pos_++]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned code = 0;
          if (!readHex4(code)) return false;
          if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate on its own
          if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (!literal("\\u") || !readHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(out, code);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<Json> parseJsonFast(std::string_view text) { return FastParser(text).parseDocument(); }

}  // namespace orivex
