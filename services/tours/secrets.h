#pragma once

#include <sodium.h>

#include <string>
#include <string_view>

// Random identifiers and owner keys, and the SHA-256 that keys are stored as.
namespace orivex::tours {

// Lowercase hexadecimal of `bytes` random bytes.
std::string randomHex(std::size_t bytes);

std::string sha256Hex(std::string_view data);

// Whether `key` hashes to `storedHash`, compared in constant time.
bool ownerKeyMatches(std::string_view key, std::string_view storedHash);

// Streams bytes into a SHA-256.
class Sha256 {
 public:
  Sha256();
  void update(const char* data, std::size_t size);
  std::string hex();

 private:
  crypto_hash_sha256_state state_;
};

}  // namespace orivex::tours
