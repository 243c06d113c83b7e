/*
 * Decodes a command's JSON arguments into C++ values and turns a missing or mistyped one into an
 * ArgumentError that names the command and the argument's path. The typed getters look a key up
 * through require() or find(), check its JSON type and only then convert it. Nested records become
 * child readers that carry a longer path. Readers hold a pointer into the caller's JSON, so that
 * JSON must outlive them.
 */
#include "core/command_args.h"

namespace orivex {

namespace {
// Lives as long as the process because readers keep a pointer to it.
const Json kEmptyObject = Json::object();
}

ArgReader::ArgReader(std::string_view command, const Json& object, std::string path)
    : command_(command), object_(&object), path_(std::move(path)) {
  // A command without arguments may be called with no object at all.
  if (object_->is_null() && path_.empty()) object_ = &kEmptyObject;
  if (!object_->is_object()) {
    throw ArgumentError("invalid arguments for command " + command_ + ": " +
                        (path_.empty() ? std::string("the arguments") : "argument " + path_) +
                        " must be an object, got " + object_->type_name());
  }
}

// With path_ "request.assets[2]" and key "fileName" this gives "request.assets[2].fileName"; at
// the top level it is the key alone.
std::string ArgReader::nameOf(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

// Null means the key is absent; a key holding JSON null is still found, so the optional getters
// test for both.
const Json* ArgReader::find(std::string_view key) const {
  auto it = object_->find(key);
  if (it == object_->end()) return nullptr;
  return &*it;
}

const Json& ArgReader::require(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) {
    throw ArgumentError("invalid arguments for command " + command_ + ": missing required " +
                        (path_.empty() ? "argument " : "field ") + nameOf(key));
  }
  return *value;
}

void ArgReader::wrongType(std::string_view key, const Json& value, std::string_view expected) const {
  throw ArgumentError("invalid arguments for command " + command_ + ": " + nameOf(key) + " must be " +
                      std::string(expected) + ", got " + value.type_name());
}

std::string ArgReader::string(std::string_view key) const {
  const Json& value = require(key);
  if (!value.is_string()) wrongType(key, value, "a string");
  return value.get<std::string>();
}

// The reference points into the JSON document and is valid only while that value exists unchanged.
const std::string& ArgReader::stringRef(std::string_view key) const {
  const Json& value = require(key);
  if (!value.is_string()) wrongType(key, value, "a string");
  return value.get_ref<const std::string&>();
}

std::optional<std::string> ArgReader::optionalString(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) wrongType(key, *value, "a string");
  return value->get<std::string>();
}

bool ArgReader::optionalBool(std::string_view key, bool fallback) const {
  const Json* value = find(key);
  if (value == nullptr || value->is_null()) return fallback;
  if (!value->is_boolean()) wrongType(key, *value, "a boolean");
  return value->get<bool>();
}

// Parsed text such as 5 is stored as unsigned and accepted; -1 and 5.0 have other number types and
// are refused, with "got number" in the message.
std::uint64_t ArgReader::unsignedInteger(std::string_view key) const {
  const Json& value = require(key);
  if (!value.is_number_unsigned()) wrongType(key, value, "an unsigned integer");
  return value.get<std::uint64_t>();
}

ArgReader ArgReader::object(std::string_view key) const {
  const Json& value = require(key);
  if (!value.is_object()) wrongType(key, value, "an object");
  return ArgReader(command_, value, nameOf(key));
}

std::vector<ArgReader> ArgReader::list(std::string_view key) const {
  const Json& value = require(key);
  if (!value.is_array()) wrongType(key, value, "a list");
  std::vector<ArgReader> items;
  items.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    std::string itemName = nameOf(key) + "[" + std::to_string(i) + "]";
    if (!value[i].is_object()) {
      throw ArgumentError("invalid arguments for command " + command_ + ": " + itemName +
                          " must be an object, got " + value[i].type_name());
    }
    items.emplace_back(command_, value[i], itemName);
  }
  return items;
}

// An absent or null key gives nullopt, while [] gives an empty list, so a caller can tell the two
// apart.
std::optional<std::vector<ArgReader>> ArgReader::optionalList(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  return list(key);
}

}  // namespace orivex
