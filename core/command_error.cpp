/*
 * Turns a failure's kind into the text the page receives: two kinds have fixed texts and ignore
 * message_, the others put a prefix before it.
 */
#include "core/command_error.h"

namespace orivex {

std::string CommandError::displayText() const {
  switch (kind_) {
    case Kind::EmptyProjectPath:
      return "Project path is empty";
    case Kind::NotJsonProjectFile:
      return "Project file must use a .json extension during the MVP";
    case Kind::Filesystem:
      return "Filesystem error: " + message_;
    case Kind::InvalidAssetContents:
      return "Invalid imported asset contents: " + message_;
  }
  return message_;
}

}  // namespace orivex
