#pragma once

#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "store/test_support.h"

// Keys and signatures made by Debian's minisign program, for the update tests.
namespace orivex::update::testing {

using store::testing::readFile;
using store::testing::TempDir;
using store::testing::writeFile;

inline std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

inline std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

struct KeyPair {
  std::filesystem::path publicFile;
  std::filesystem::path secretFile;
  // The build setting's form: the Base64 text of the whole public key file.
  std::string setting() const { return base64(readFile(publicFile)); }
};

// A new key pair without a password (minisign -G -W).
inline KeyPair makeKeyPair(const std::filesystem::path& dir, const std::string& name) {
  KeyPair pair{dir / (name + ".pub"), dir / (name + ".key")};
  run("minisign -G -W -f -p " + shellQuote(pair.publicFile.string()) + " -s " + shellQuote(pair.secretFile.string()));
  return pair;
}

// Signs a file; returns the signature file's text. Prehashed by default, the legacy form on request.
inline std::string sign(const KeyPair& key, const std::filesystem::path& file, bool legacy = false,
                        const std::string& trustedComment = "orivex-studio update") {
  std::filesystem::path signature = file.string() + ".minisig";
  run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + shellQuote(key.secretFile.string()) + " -m " +
      shellQuote(file.string()) + " -x " + shellQuote(signature.string()) + " -t " + shellQuote(trustedComment));
  return readFile(signature);
}

}  // namespace orivex::update::testing
