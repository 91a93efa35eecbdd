#pragma once
// Moving a program folder's tables onto the server and back. Each move is one
// transaction on the server, checked by the record counts and amount totals of every
// table on both sides; a move that fails leaves both sides as they were.
#include <filesystem>
#include <string>
#include <vector>

#include "server/pg_connection.h"
#include "server/table_figures.h"

namespace zatrax::server {

/// Makes the tables in a database that has none and copies every table of `folder`'s
/// DB into them (the folder's tables are held exclusively meanwhile and left as they
/// are), then writes DB/SERVER.CFG with `configLine`, so that the folder works on the
/// server from then on. Returns the figures of every table. Throws ServerError.
std::vector<TableFigures> moveIn(PgConnection& c, const std::filesystem::path& folder,
                                 const std::string& configLine);

/// Writes the server's tables, as one snapshot, as DBF tables into `folder`'s DB: a
/// folder without data (its expense and plan tables empty or missing), or one that
/// works on this server, which then works on its tables again (SERVER.CFG goes).
/// Records go in key order. Returns the figures of every table. Throws ServerError.
std::vector<TableFigures> moveOut(PgConnection& c, const std::filesystem::path& folder);

}  // namespace zatrax::server
