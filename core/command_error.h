#pragma once

#include <string>
#include <utility>
#include <variant>

namespace orivex {

// The one failure value every command answers with. The kind is chosen by the
// command, not by the cause; the page receives displayText().
class CommandError {
 public:
  enum class Kind { EmptyProjectPath, NotJsonProjectFile, Filesystem, InvalidAssetContents };

  static CommandError emptyProjectPath() { return CommandError(Kind::EmptyProjectPath, {}); }
  static CommandError notJsonProjectFile() { return CommandError(Kind::NotJsonProjectFile, {}); }
  static CommandError filesystem(std::string message) { return CommandError(Kind::Filesystem, std::move(message)); }
  static CommandError invalidAssetContents(std::string message) {
    return CommandError(Kind::InvalidAssetContents, std::move(message));
  }

  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  std::string displayText() const;

  bool operator==(const CommandError&) const = default;

 private:
  CommandError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
  Kind kind_;
  std::string message_;
};

// A value or a CommandError. Failures are values: nothing in a command throws
// past its handler and nothing ends the process.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(CommandError error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<T>(state_); }
  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const CommandError& error() const { return std::get<CommandError>(state_); }

 private:
  std::variant<T, CommandError> state_;
};

// Result of an operation that yields nothing on success.
struct Done {
  bool operator==(const Done&) const = default;
};
using Status = Result<Done>;

}  // namespace orivex
