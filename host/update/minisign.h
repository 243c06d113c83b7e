#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/shell/expected.h"

// Checks minisign signatures (Ed25519) with libsodium.
namespace orivex::update {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signature covers the BLAKE2b-512 hash of the file; "Ed": the file itself
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> globalSignature{};  // covers signature + trusted comment
};

// Accepts the public key as the Base64 text of a whole minisign public key file (the 152-character form
// the build setting holds), as the key file's text itself, or as its bare 56-character key line.
Expected<MinisignPublicKey> parsePublicKey(std::string_view text);

// Accepts a signature file's text, or the Base64 text of a whole signature file.
Expected<MinisignSignature> parseSignature(std::string_view text);

// Checks that the signature comes from the key and that its trusted comment is the one signed.
Outcome verifyTrustedComment(const MinisignPublicKey& key, const MinisignSignature& signature);

// Verifies the signature of the bytes / the file and of its trusted comment with the key.
Outcome verify(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view bytes);
Outcome verifyFile(const MinisignPublicKey& key, const MinisignSignature& signature, const std::filesystem::path& file);

}  // namespace orivex::update
