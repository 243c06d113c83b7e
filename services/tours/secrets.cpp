/*
 * Produces random hexadecimal strings and SHA-256 digests with libsodium, and checks keys against
 * stored digests. randomHex and the Sha256 constructor initialise the library first; sha256Hex and
 * ownerKeyMatches rely on that constructor. Binary results become text in toHex.
 */
#include "services/tours/secrets.h"

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace orivex::tours {
namespace {

struct SodiumReady {
  SodiumReady() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  }
};

// The static is built once, even with several threads calling; if its constructor throws, the next
// call tries again.
void ensureSodium() { static const SodiumReady ready; }

std::string toHex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex also writes a closing NUL, so 3 bytes need 7 characters, and pop_back leaves 6.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

}  // namespace

std::string randomHex(std::size_t bytes) {
  ensureSodium();
  std::vector<unsigned char> random(bytes);
  randombytes_buf(random.data(), random.size());
  return toHex(random.data(), random.size());
}

std::string sha256Hex(std::string_view data) {
  Sha256 hash;
  hash.update(data.data(), data.size());
  return hash.hex();
}

bool ownerKeyMatches(std::string_view key, std::string_view storedHash) {
  const std::string hash = sha256Hex(key);
  // sodium_memcmp reads the same number of bytes from both sides, so unequal lengths must end
  // here.
  if (storedHash.size() != hash.size()) return false;
  return sodium_memcmp(hash.data(), storedHash.data(), hash.size()) == 0;
}

Sha256::Sha256() {
  ensureSodium();
  crypto_hash_sha256_init(&state_);
}

void Sha256::update(const char* data, std::size_t size) {
  crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(data), size);
}

std::string Sha256::hex() {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  // Finishing uses up the state, so call hex once, after the last update.
  crypto_hash_sha256_final(&state_, digest.data());
  return toHex(digest.data(), digest.size());
}

}  // namespace orivex::tours
