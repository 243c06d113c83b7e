#pragma once

#include <string>

namespace orivex::tours {

// A refused request: the HTTP status and the `code` and `error` texts of the JSON answer.
struct ApiError {
  int status = 400;
  std::string code;
  std::string message;
};

}  // namespace orivex::tours
