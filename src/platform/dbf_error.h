#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/cp866.h"

namespace zatrax::platform {

/// A table could not be opened, read or written. `what()` is a Russian message in
/// CP866, ready for the user's error box.
class DbfError : public std::runtime_error {
 public:
  enum class Kind { Missing, Locked, Damaged, Io, Value };
  DbfError(Kind kind, const Text& message, std::filesystem::path table = {})
      : std::runtime_error(message), kind_(kind), table_(std::move(table)) {}
  Kind kind() const { return kind_; }
  /// The table concerned, where known: always for Locked (who holds it can be asked), and
  /// for a table the engine found missing, damaged or failing (the journal is told apart).
  const std::filesystem::path& table() const { return table_; }

 private:
  Kind kind_;
  std::filesystem::path table_;
};

}  // namespace zatrax::platform
