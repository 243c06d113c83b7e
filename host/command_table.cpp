/*
 * Keeps handlers by name and turns each call into a CommandOutcome. A call is looked up, given an
 * ArgReader over its arguments and run; a returned error and a thrown std::exception both end up
 * as a status with a text.
 */
#include "host/command_table.h"

#include "core/command_records.h"

#include <exception>

namespace orivex {

// A name added twice keeps only the later handler.
void CommandTable::add(std::string name, Handler handler) { handlers_[std::move(name)] = std::move(handler); }

bool CommandTable::contains(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

// The map is ordered, so the names come out sorted.
std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (const auto& entry : handlers_) out.push_back(entry.first);
  return out;
}

CommandOutcome CommandTable::invoke(std::string_view name, const Json& args) const {
  CommandOutcome outcome;
  auto it = handlers_.find(name);
  if (it == handlers_.end()) {
    outcome.status = CommandOutcome::Status::UnknownCommand;
    outcome.errorText = "Unknown command: " + toValidUtf8(name);
    return outcome;
  }
  try {
    ArgReader reader(it->first, args);
    Result<Json> result = it->second(reader);
    if (result.ok()) {
      outcome.result = std::move(result).value();
    } else {
      outcome.status = CommandOutcome::Status::Failed;
      outcome.errorText = result.error().displayText();
    }
  } catch (const ArgumentError& error) {
    // Decoding faults keep their own text and status, unlike the faults below, which are worded as
    // filesystem errors.
    outcome.status = CommandOutcome::Status::BadArguments;
    outcome.errorText = error.what();
  } catch (const std::exception& error) {
    // A command must never take the process down; an unexpected fault is reported like any failure.
    outcome.status = CommandOutcome::Status::Failed;
    outcome.errorText = CommandError::filesystem(error.what()).displayText();
  }
  return outcome;
}

}  // namespace orivex
