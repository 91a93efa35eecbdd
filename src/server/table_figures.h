#pragma once
// A table's record count and amount totals: what a move checks on both sides and what
// the administrator's command prints.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp866.h"
#include "platform/money.h"
#include "server/pg_connection.h"
#include "server/server_tables.h"

namespace zatrax::server {

struct TableFigures {
  std::string file;
  std::uint64_t count = 0;
  std::vector<std::pair<std::string, platform::Money>> totals;  ///< per amount field, in layout order
  friend bool operator==(const TableFigures&, const TableFigures&) = default;
};

/// Zero figures for a table: its amount fields with nothing in them.
TableFigures emptyFigures(const ServerTable& t);
/// The figures of one server table, as this session sees it.
TableFigures serverFigures(PgConnection& c, const ServerTable& t);
/// The figures of every server table.
std::vector<TableFigures> serverFigures(PgConnection& c);

/// "FACT.DB      записей:     2 450   SUMMA: 11 813 800,00" (CP866).
platform::Text figureLine(const TableFigures& f);
/// "11 813 800,00".
platform::Text groupedAmount(platform::Money m);
/// "1 000 000".
platform::Text groupedCount(std::uint64_t n);

}  // namespace zatrax::server
