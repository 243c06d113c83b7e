/*
 * Decides whether a link name can be used, and draws random codes. slugProblem tests length, then
 * shape, then the reserved words, and answers the first rule broken, so the order decides which
 * text is shown. randomSlugCode shares no state with it.
 */
#include "services/tours/slug_rules.h"

#include <sodium.h>

#include <array>

namespace orivex::tours {
namespace {

constexpr std::array<std::string_view, 29> kReserved = {
    "api",     "admin",   "report",   "_report", "assets",       "static",        "www",    "mail",
    "help",    "support", "about",    "login",   "signin",       "signup",        "account", "accounts",
    "billing", "pay",     "payment",  "orivex",  "orivexstudio", "orivex-studio", "official", "security",
    "status",  "terms",   "privacy",  "favicon-ico", "robots-txt",
};

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Groups of lowercase letters and digits joined by single dashes.
bool isDashedGroups(std::string_view slug) {
  // Starting as if after a dash refuses a leading dash the same way as a double one. The flag
  // still being set at the end reveals a trailing dash.
  bool afterDash = true;
  for (char c : slug) {
    if (c == '-') {
      if (afterDash) return false;
      afterDash = true;
    } else if (isLetterOrDigit(c)) {
      afterDash = false;
    } else {
      return false;
    }
  }
  return !afterDash;
}

}  // namespace

std::optional<std::string> slugProblem(std::string_view slug) {
  if (slug.size() < kMinSlugLength) return "Use at least " + std::to_string(kMinSlugLength) + " letters or numbers.";
  if (slug.size() > kMaxSlugLength) return "Use at most " + std::to_string(kMaxSlugLength) + " characters.";
  if (!isDashedGroups(slug)) return "Use only letters, numbers and dashes.";
  for (std::string_view reserved : kReserved) {
    if (slug == reserved) return "That name is reserved. Try another.";
  }
  return std::nullopt;
}

std::string randomSlugCode() {
  static constexpr std::string_view kAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";
  std::string code;
  for (std::size_t i = 0; i < kSlugCodeLength; ++i) {
    // randombytes_uniform gives the 31 symbols equal chances, where a plain remainder would
    // slightly favour some.
    code += kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))];
  }
  return code;
}

}  // namespace orivex::tours
