#pragma once
// Holds on single records of the server's tables, so that accountants can work in the
// same table at once: a record is held while one of them edits it. A hold is the
// server's own (an advisory lock named by the table and the row id), so it goes with
// the session of a workstation that dies.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "server/pg_connection.h"
#include "server/server_tables.h"

namespace zatrax::server {

/// The first key of a whole table's hold (the second is hashtext of its name): the
/// program's own advisory locks, apart from other programs'.
inline constexpr int kTableHoldClass = 0x5A58;

/// Who holds something: the login and the workstation (its name and address).
struct Holder {
  std::string user;
  std::string host;
};

/// "ivanova (БУХ-3 10.0.0.5)", CP866.
platform::Text holderWords(const Holder& h);

/// A record held by another session.
struct HeldRow {
  std::int64_t rowId = 0;
  Holder holder;
};

/// Takes the hold on row `rowId` of `table` for this session; false when another
/// session holds it. Throws ServerError.
bool holdRow(PgConnection& c, const ServerTable& table, std::int64_t rowId);
/// Lets the hold go (nothing when this session has none).
void releaseRow(PgConnection& c, const ServerTable& table, std::int64_t rowId);
/// Who holds row `rowId` of `table` other than this session (empty user: nobody now).
Holder rowHolder(PgConnection& c, const ServerTable& table, std::int64_t rowId);
/// The rows of `table` that other sessions hold.
std::vector<HeldRow> rowsHeldByOthers(PgConnection& c, const ServerTable& table);
/// Inside a transaction: a share in `table`'s whole hold until it ends, so that nothing
/// is saved while another holds the table whole (a move, a restore). False when one does.
bool shareTableForTransaction(PgConnection& c, const ServerTable& table);
/// Who holds `table` whole other than this session, exclusively or not.
std::vector<Holder> tableHolders(PgConnection& c, const ServerTable& table);

/// The holds' keys as pg_locks shows them, for naming back who holds what.
std::string rowHoldClassSql(const std::string& tableNameSql);

}  // namespace zatrax::server
