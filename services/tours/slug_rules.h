#pragma once

#include <optional>
#include <string>
#include <string_view>

// The link names a tour can have: `<slug>` or `<slug>-<code>`.
namespace orivex::tours {

inline constexpr std::size_t kMinSlugLength = 3;
inline constexpr std::size_t kMaxSlugLength = 48;
inline constexpr std::size_t kSlugCodeLength = 5;

// Why a link name cannot be used (the editor shows the same texts), or nothing when it can.
std::optional<std::string> slugProblem(std::string_view slug);

// The random code that makes a link unique: lowercase letters and digits without look-alikes.
std::string randomSlugCode();

}  // namespace orivex::tours
