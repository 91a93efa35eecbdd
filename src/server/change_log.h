#pragma once
// What the server keeps so that a working copy can be brought up to date by what
// changed since it was fetched instead of fetching a table whole: each row carries the
// transaction that last wrote it, and each deletion is logged with its transaction.
// A copy remembers the server's snapshot it was fetched in; the rows of transactions
// that snapshot did not see are exactly what it lacks, however the transactions
// committed in between interleaved.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/pg_connection.h"
#include "server/server_tables.h"

namespace zatrax::server {

/// The log's tables, functions and triggers on every table (idempotent).
std::string changeLogSql();

/// The snapshot of the caller's transaction, as text ("xmin:xmax:xip,...").
std::string currentSnapshot(PgConnection& c);

/// How often the table was emptied whole (TRUNCATE): a copy fetched before cannot
/// be brought up to date by rows.
std::int64_t timesEmptied(PgConnection& c, const ServerTable& t);

/// Deletions logged longer ago than the office can need are let go; a copy fetched
/// before them is then fetched whole.
void pruneChangeLog(PgConnection& c);

struct TableChanges {
  std::string snapshot;  ///< the one they were read in: the next reading starts from it
  std::int64_t version = 0;
  /// Rows added or changed: the row id and the COPY text fields, in the layout's order.
  struct Row {
    std::int64_t id;
    std::vector<std::string> fields;
    std::vector<bool> nulls;
  };
  std::vector<Row> rows;
  std::vector<std::int64_t> gone;  ///< rows deleted (some may never have been in the copy)
};

/// What changed in `t` since `since`, read inside the caller's transaction (repeatable
/// read); nullopt when that cannot be told (the snapshot is not one of the server's,
/// the table was emptied, or the deletions it needs were let go): then the table is
/// fetched whole. `emptied` is the count the copy was fetched at.
std::optional<TableChanges> changesSince(PgConnection& c, const ServerTable& t, const std::string& since,
                                         std::int64_t emptied);

/// Whether `s` has the form of a server snapshot, so that it can be quoted into a
/// statement as it stands.
bool snapshotText(const std::string& s);

}  // namespace zatrax::server
