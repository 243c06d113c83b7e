#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_args.h"
#include "core/command_error.h"
#include "core/json.h"

namespace orivex {

// What one call produced: the JSON result, or the one text that rejects the call.
struct CommandOutcome {
  enum class Status { Ok, Failed, UnknownCommand, BadArguments };
  Status status = Status::Ok;
  Json result;            // set when status is Ok
  std::string errorText;  // set otherwise

  bool ok() const { return status == Status::Ok; }
};

// The table of named commands the editor calls. Each handler decodes its
// arguments with ArgReader (a decoding fault refuses the call before the
// command runs) and answers a JSON result or a CommandError.
class CommandTable {
 public:
  using Handler = std::function<Result<Json>(const ArgReader& args)>;

  void add(std::string name, Handler handler);
  bool contains(std::string_view name) const;
  std::vector<std::string> names() const;

  // Runs one call to completion. Never throws.
  CommandOutcome invoke(std::string_view name, const Json& args) const;

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace orivex
