#pragma once
// The program's tables on the server and the version of their layout. A newer program
// upgrades an older database in one transaction; an older program refuses a newer one.
#include "server/pg_connection.h"

namespace zatrax::server {

/// The layout version this program makes and works with.
inline constexpr int kSchemaVersion = 4;

/// The version the database holds; 0 when it holds no tables of the program.
int schemaVersion(PgConnection& c);

/// Makes schema zatrax with every table, its indexes and the version, inside the
/// caller's transaction. Throws ServerError.
void createTables(PgConnection& c);

/// Makes the tables in a database that has none, in one transaction. Throws
/// ServerError(Refused) when it has them already.
void initDatabase(PgConnection& c);

/// Before work: a database of an older version is upgraded (one transaction, all or
/// nothing); one without tables, or of a newer version, is refused with ServerError(Schema).
/// Returns the version it then holds.
int requireCurrentSchema(PgConnection& c);

}  // namespace zatrax::server
