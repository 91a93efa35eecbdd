/*
 * Builds the exception that carries a server failure both as separate lines and as one what()
 * text.
 */
#include "server/server_error.h"

namespace zatrax::server {
namespace {

std::string joined(const std::vector<platform::Text>& lines) {
  std::string s;
  for (const auto& l : lines) s += (s.empty() ? "" : "\n") + l;
  return s;
}

}  // namespace

// The base class is built first, so joined() reads the lines before they are moved into lines_.
ServerError::ServerError(Kind kind, std::vector<platform::Text> lines)
    : std::runtime_error(joined(lines)), kind_(kind), lines_(std::move(lines)) {}

void refuse(ServerError::Kind kind, std::vector<platform::Text> lines, const platform::Text& unchanged) {
  lines.push_back(unchanged);
  throw ServerError(kind, std::move(lines));
}

}  // namespace zatrax::server
