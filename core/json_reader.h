#pragma once

#include <optional>
#include <string_view>

#include "core/json.h"

namespace orivex {

// Parses one JSON text (RFC 8259) into a Json value, fast on large string
// values: a run of plain characters is found with memchr and copied once,
// where the general parser handles each character separately. A command
// argument carrying a 64 MiB asset as Base64 parses in tens of milliseconds
// instead of seconds. Answers nothing for text that is not valid JSON (or
// nests deeper than 512 levels); parse it with Json::parse then to learn why.
// Valid text gives the same value as Json::parse.
std::optional<Json> parseJsonFast(std::string_view text);

}  // namespace orivex
