#pragma once
#include <stdexcept>
#include <string>

#include "platform/cp866.h"

namespace zatrax::platform {

/// A table could not be opened, read or written. `what()` is a Russian message in
/// CP866, ready for the user's error box.
class DbfError : public std::runtime_error {
 public:
  enum class Kind { Missing, Locked, Damaged, Io, Value };
  DbfError(Kind kind, const Text& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace zatrax::platform
