#pragma once
// What went wrong with the database server, as the Russian lines a user reads.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace zatrax::server {

class ServerError : public std::runtime_error {
 public:
  enum class Kind {
    Config,          ///< SERVER.CFG missing, unreadable or not a connection string
    Unreachable,     ///< no connection could be made
    PasswordNeeded,  ///< the server asks for a password that was not given
    Login,           ///< the server refused the login
    Right,           ///< the login lacks a right the action needs
    Schema,          ///< no tables, or tables of another program version
    Lost,            ///< the connection broke during the work
    Data,            ///< the data do not fit, or the server refused them
    Refused,         ///< the action does not apply here (nothing was done)
  };
  /// `lines`: CP866, the first naming what failed, the last what to do.
  ServerError(Kind kind, std::vector<platform::Text> lines);
  Kind kind() const { return kind_; }
  const std::vector<platform::Text>& lines() const { return lines_; }

 private:
  Kind kind_;
  std::vector<platform::Text> lines_;
};

/// Throws ServerError(kind) with `lines` and, last, what the failure left as it was.
[[noreturn]] void refuse(ServerError::Kind kind, std::vector<platform::Text> lines, const platform::Text& unchanged);

}  // namespace zatrax::server
