#pragma once

#include <nlohmann/json.hpp>

namespace orivex {
// Field order matters in the records the page receives, so every JSON value keeps insertion order.
using Json = nlohmann::ordered_json;
}  // namespace orivex
