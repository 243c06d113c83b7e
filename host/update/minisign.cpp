/*
 * Parses minisign public keys and signatures and checks them with libsodium. Both parsers accept
 * file text or its Base64 form, reduce it to lines, decode those and copy fixed byte ranges into
 * the structs, so that a result holds no view of the input. Checking takes two steps:
 * verifyTrustedComment compares key ids and checks the global signature, then checkMessage checks
 * the main signature over the file's bytes or their hash. The public functions that use libsodium
 * first make sure, directly or through verifyTrustedComment, that it has started.
 */
#include "host/update/minisign.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace orivex::update {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool sodiumReady() {
  // sodium_init answers 1 when the library was already started, so only a negative result is a
  // failure. The static keeps the first answer.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trim(std::string_view text) {
  const char* space = " \t\r\n";
  std::size_t start = text.find_first_not_of(space);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(space) - start + 1);
}

// Decodes standard Base64 with padding, ignoring white space around it but not inside. Callers
// check the decoded size themselves.
bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
  text = trim(text);
  // The text's own length is more than enough room, as four characters give at most three bytes;
  // the real length is set at the end.
  out.assign(text.size(), 0);
  std::size_t length = 0;
  const char* end = nullptr;
  // Because `end` is passed, libsodium does not treat leftover characters as an error. The
  // comparison with the end of the text refuses them.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return false;
  }
  out.resize(length);
  return true;
}

// The lines are views into `text`, which must outlive them. Line ends may be LF or CRLF, and a
// final line end adds no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Layout: 2 algorithm letters, 8 bytes of key id, 32 bytes of key, 42 in all. The size check must
// come first, as the reads and copies below rely on it.
Expected<MinisignPublicKey> keyFromBytes(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() != 42 || bytes[0] != 'E' || bytes[1] != 'd') {
    return Expected<MinisignPublicKey>::failure("The update public key is not a minisign Ed25519 public key");
  }
  MinisignPublicKey key;
  std::memcpy(key.keyId.data(), bytes.data() + 2, 8);
  std::memcpy(key.key.data(), bytes.data() + 10, 32);
  return key;
}

Expected<MinisignPublicKey> keyFromFileText(std::string_view text) {
  std::vector<std::string_view> all = lines(trim(text));
  std::vector<std::uint8_t> bytes;
  if (all.size() < 2 || !decodeBase64(all[1], bytes)) {
    return Expected<MinisignPublicKey>::failure("The update public key file is malformed");
  }
  return keyFromBytes(bytes);
}

// Expects four lines: untrusted comment, main signature, trusted comment, global signature. The
// main line decodes to 2 algorithm letters, 8 bytes of key id and 64 of signature, which makes 74.
Expected<MinisignSignature> signatureFromFileText(std::string_view text) {
  using Failure = Expected<MinisignSignature>;
  std::vector<std::string_view> all = lines(trim(text));
  if (all.size() < 4 || !startsWith(all[0], kUntrustedPrefix) || !startsWith(all[2], kTrustedPrefix)) {
    return Failure::failure("The update signature is malformed");
  }
  std::vector<std::uint8_t> main, global;
  if (!decodeBase64(all[1], main) || main.size() != 74 || !decodeBase64(all[3], global) || global.size() != 64) {
    return Failure::failure("The update signature is malformed");
  }
  MinisignSignature signature;
  if (main[0] == 'E' && main[1] == 'd') {
    signature.prehashed = false;
  } else if (main[0] == 'E' && main[1] == 'D') {
    signature.prehashed = true;
  } else {
    return Failure::failure("The update signature uses an unknown algorithm");
  }
  std::memcpy(signature.keyId.data(), main.data() + 2, 8);
  std::memcpy(signature.signature.data(), main.data() + 10, 64);
  // Kept exactly as written after the prefix, since the global signature covers these bytes; a
  // changed space would make the check fail.
  signature.trustedComment = std::string(all[2].substr(kTrustedPrefix.size()));
  std::memcpy(signature.globalSignature.data(), global.data(), 64);
  return signature;
}

Outcome checkMessage(const MinisignPublicKey& key, const MinisignSignature& signature, const std::uint8_t* message,
                     std::size_t size) {
  if (crypto_sign_verify_detached(signature.signature.data(), message, size, key.key.data()) != 0) {
    return Outcome::failure("The update's signature does not match the downloaded file");
  }
  return success();
}

}  // namespace

Expected<MinisignPublicKey> parsePublicKey(std::string_view text) {
  if (!sodiumReady()) return Expected<MinisignPublicKey>::failure("The signature checker could not start");
  text = trim(text);
  if (text.empty()) return Expected<MinisignPublicKey>::failure("No update public key is set in this build");
  // The file text must be tried before Base64, because its comment line would not decode.
  if (startsWith(text, kUntrustedPrefix)) return keyFromFileText(text);
  std::vector<std::uint8_t> bytes;
  if (!decodeBase64(text, bytes)) {
    return Expected<MinisignPublicKey>::failure("The update public key is not valid Base64");
  }
  // A view into `bytes`. A whole file in Base64 decodes to text with the comment prefix, while a
  // bare key line decodes to bytes that start with the letters Ed, so the prefix separates the
  // two.
  std::string_view decoded(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (startsWith(decoded, kUntrustedPrefix)) return keyFromFileText(decoded);
  return keyFromBytes(bytes);
}

Expected<MinisignSignature> parseSignature(std::string_view text) {
  if (!sodiumReady()) return Expected<MinisignSignature>::failure("The signature checker could not start");
  text = trim(text);
  if (startsWith(text, kUntrustedPrefix)) return signatureFromFileText(text);
  std::vector<std::uint8_t> bytes;
  if (!decodeBase64(text, bytes)) return Expected<MinisignSignature>::failure("The update signature is malformed");
  // The prefix needs no test here, since signatureFromFileText refuses text without it.
  return signatureFromFileText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Outcome verifyTrustedComment(const MinisignPublicKey& key, const MinisignSignature& signature) {
  if (!sodiumReady()) return Outcome::failure("The signature checker could not start");
  // The id only picks out a wrong key early, with a clearer message; the proof is the signature
  // check below.
  if (signature.keyId != key.keyId) return Outcome::failure("The update was signed with a different key");
  // The global signature covers the 64 signature bytes followed by the comment without its prefix.
  // A comment of 32 characters gives a message of 96 bytes.
  std::vector<std::uint8_t> signedComment(signature.signature.begin(), signature.signature.end());
  signedComment.insert(signedComment.end(), signature.trustedComment.begin(), signature.trustedComment.end());
  if (crypto_sign_verify_detached(signature.globalSignature.data(), signedComment.data(), signedComment.size(),
                                  key.key.data()) != 0) {
    return Outcome::failure("The update's trusted comment does not match its signature");
  }
  return success();
}

Outcome verify(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view bytes) {
  if (Outcome checked = verifyTrustedComment(key, signature); !checked) return checked;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (!signature.prehashed) return checkMessage(key, signature, data, bytes.size());
  // The signed message is the full 64-byte hash without a key; another length would give a
  // different hash and no match.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), data, bytes.size(), nullptr, 0);
  return checkMessage(key, signature, hash.data(), hash.size());
}

Outcome verifyFile(const MinisignPublicKey& key, const MinisignSignature& signature, const std::filesystem::path& file) {
  if (Outcome checked = verifyTrustedComment(key, signature); !checked) return checked;
  std::ifstream in(file, std::ios::binary);
  if (!in) return Outcome::failure("The downloaded update cannot be read");
  std::vector<char> buffer(1 << 16);
  if (signature.prehashed) {
    // The prehashed form needs one pass over the file, however large.
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    // The last read usually comes up short and sets the fail state, but gcount still gives its
    // bytes, so they are hashed before the loop ends. A file of 200010 bytes takes three full
    // reads of 65536 and one of 3402.
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      crypto_generichash_update(&state, reinterpret_cast<const std::uint8_t*>(buffer.data()),
                                static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end also sets the fail bit, so only bad() points to a read error.
    if (in.bad()) return Outcome::failure("The downloaded update cannot be read");
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash_final(&state, hash.data(), hash.size());
    return checkMessage(key, signature, hash.data(), hash.size());
  }
  // The legacy form signs the file itself and the check takes the message in one piece, so the
  // whole file is held in memory.
  std::string bytes;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    bytes.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return Outcome::failure("The downloaded update cannot be read");
  return checkMessage(key, signature, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace orivex::update
