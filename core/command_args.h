#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orivex {

// A call's arguments could not be decoded into the command's argument types.
// The command table turns it into a refusal text; the command never runs.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads one JSON object of a command's arguments (or a record nested in it) and
// names the command and the argument in every decoding fault.
class ArgReader {
 public:
  ArgReader(std::string_view command, const Json& object, std::string path = {});

  std::string string(std::string_view key) const;
  // The same check as string(), without copying: for large values (Base64 contents).
  const std::string& stringRef(std::string_view key) const;
  std::optional<std::string> optionalString(std::string_view key) const;
  bool optionalBool(std::string_view key, bool fallback) const;
  std::uint64_t unsignedInteger(std::string_view key) const;
  ArgReader object(std::string_view key) const;
  std::vector<ArgReader> list(std::string_view key) const;
  std::optional<std::vector<ArgReader>> optionalList(std::string_view key) const;

  const std::string& command() const { return command_; }

 private:
  const Json* find(std::string_view key) const;
  const Json& require(std::string_view key) const;
  std::string nameOf(std::string_view key) const;
  [[noreturn]] void wrongType(std::string_view key, const Json& value, std::string_view expected) const;

  std::string command_;
  const Json* object_;
  std::string path_;
};

}  // namespace orivex
