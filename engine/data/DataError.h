#pragma once
#include <stdexcept>
#include <string>

namespace cw {

// A data file that cannot be used; the message names the file, the place in it and
// what was expected. Loading code catches it at the file boundary: nothing of a
// rejected file enters the scene.
class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace cw
