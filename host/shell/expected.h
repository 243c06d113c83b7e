#pragma once

#include <string>
#include <utility>
#include <variant>

namespace orivex {

// A value, or the one text that says why there is none. Used by the shell services, whose failures
// reach the page as plain texts.
template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  static Expected failure(std::string message) { return Expected(std::in_place_index<1>, std::move(message)); }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_); }

 private:
  template <std::size_t I, typename V>
  Expected(std::in_place_index_t<I> index, V&& value) : state_(index, std::forward<V>(value)) {}
  std::variant<T, std::string> state_;
};

struct Nothing {};
using Outcome = Expected<Nothing>;
inline Outcome success() { return Outcome(Nothing{}); }

}  // namespace orivex
