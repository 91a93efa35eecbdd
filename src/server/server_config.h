#pragma once
// DB/SERVER.CFG: the one line that turns a program folder into one working on a
// database server. A folder without it keeps its tables as DBF files.
#include <filesystem>
#include <string>

namespace zatrax::server {

inline constexpr const char* kServerConfigFile = "SERVER.CFG";

/// Whether the data folder `pathDb` holds SERVER.CFG (whatever its case).
bool worksOnServer(const std::filesystem::path& pathDb);

/// The connection string of SERVER.CFG in `pathDb`: its first line that is not blank.
/// Throws ServerError(Config) when the file cannot be read, holds no connection string,
/// or holds a password (readable by everyone who reaches the folder).
std::string readServerConfig(const std::filesystem::path& pathDb);

/// Writes SERVER.CFG into `pathDb` with the connection string (whole or not at all).
/// Throws ServerError(Config) when it cannot be written.
void writeServerConfig(const std::filesystem::path& pathDb, const std::string& conninfo);

}  // namespace zatrax::server
