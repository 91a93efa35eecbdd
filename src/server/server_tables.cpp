/*
 * Describes the server's tables from the program's own catalogue and turns that description into
 * pieces of SQL. The list is built once, and the other functions take its entries or their fields
 * to name tables, columns, types and sort order. Table creation, fetching, pushing and the figures
 * all use these pieces, so a change here alters what they send to the server.
 */
#include "server/server_tables.h"

#include "journal/journal_table.h"
#include "platform/file_names.h"
#include "server/pg_connection.h"
#include "server/server_error.h"
#include "store/catalogue.h"

using namespace zatrax::platform;
using zatrax::platform::ru;

namespace zatrax::server {
namespace {

std::string lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

// Compares exactly, so the file name must be in upper case. The order of the names is the sort
// order, the first weighing most.
std::vector<std::string> keyOf(const std::string& file) {
  if (file == "FACT.DB" || file == "LIMIT.DB" || file == "AFACT.DB" || file == "ALIMIT.DB")
    return {"YEAR", "MONTH", "BILL", "ORG", "MO", "KOD", "PODKOD", "STATN"};
  if (file == "KOD.DB") return {"KOD"};
  if (file == "PODKOD.DB") return {"PODKOD"};
  if (file == "STAT.DB") return {"STATN"};
  return {};
}

std::vector<ServerTable> build() {
  std::vector<ServerTable> tables;
  auto add = [&](const std::string& file, const Layout& layout) {
    tables.push_back({file, lower(file.substr(0, file.find('.'))), layout, keyOf(file)});
  };
  for (const auto& t : store::catalogue())
    if (t.file != "WILLDELT.DB") add(t.file, t.layout);
  add(journal::kJournalFile, journal::journalLayout());
  return tables;
}

const FieldDef& fieldNamed(const ServerTable& t, const std::string& name) {
  for (const auto& f : t.layout)
    if (f.name == name) return f;
  return t.layout.front();
}

}  // namespace

// The list never changes after its first use, so pointers to its entries, such as those
// WorkingCopies keeps, stay valid while the program runs.
const std::vector<ServerTable>& serverTables() {
  static const std::vector<ServerTable> tables = build();
  return tables;
}

const ServerTable* serverTableOf(const std::string& file) {
  const std::string up = upperAscii(file);
  for (const auto& t : serverTables())
    if (t.file == up) return &t;
  return nullptr;
}

std::string qualifiedName(const ServerTable& t) { return std::string(kSchema) + "." + quotedName(t.name); }

std::string columnName(const FieldDef& f) { return quotedName(lower(f.name)); }

// The DBF length serves as the precision: an N field of length 12 with 2 decimals becomes
// numeric(12,2), which leaves ten digits before the point.
std::string columnType(const FieldDef& f) {
  switch (f.type) {
    case 'N':
    case 'F': return "numeric(" + std::to_string(f.length) + "," + std::to_string(f.decimals) + ")";
    case 'D': return "date";
    case 'L': return "boolean";
    default: return "varchar(" + std::to_string(f.length) + ")";
  }
}

std::string columnList(const ServerTable& t) {
  std::string s;
  for (const auto& f : t.layout) s += (s.empty() ? "" : ", ") + columnName(f);
  return s;
}

// convert_to yields bytes, which PostgreSQL compares one by one whatever the database's collation.
// The closing row_id settles equal keys, so two fetches of the same rows give the same order; a
// table without a key is sorted by row_id alone.
std::string orderTerms(const ServerTable& t) {
  std::string s;
  for (const auto& k : t.key) {
    const FieldDef& f = fieldNamed(t, k);
    const std::string c = columnName(f);
    s += f.type == 'C' ? "convert_to(" + c + ", 'WIN866'), " : "coalesce(" + c + ", 0), ";
  }
  return s + "row_id";
}

// The result runs parallel to the server's layout. With server fields YEAR, MONTH, KOD and a file
// holding KOD, YEAR it is {1, -1, 0}, and push() sends no value for MONTH.
std::vector<int> fieldsByName(const Layout& file, const ServerTable& st, const std::string& unchanged) {
  auto refuse = [&](const Text& why) { server::refuse(ServerError::Kind::Data, {ru("Таблица ") + st.file + why}, unchanged); };
  std::vector<int> at;
  for (const auto& f : st.layout) {
    int found = -1;
    for (std::size_t i = 0; i < file.size(); ++i)
      if (file[i].name == f.name) found = static_cast<int>(i);
    if (found >= 0 && file[static_cast<std::size_t>(found)].type != f.type)
      refuse(ru(": поле ") + f.name + ru(" другого типа, чем на сервере."));
    at.push_back(found);
  }
  // The first pass looks only from the server's side; this one goes from the file's side, to find
  // fields that have no column to go to.
  for (const auto& f : file) {
    bool known = false;
    for (const auto& s : st.layout) known = known || s.name == f.name;
    if (!known) refuse(ru(": поля ") + f.name + ru(" нет в таблице сервера, оно было бы потеряно."));
  }
  return at;
}

bool isAmount(const FieldDef& f) { return (f.type == 'N' || f.type == 'F') && f.decimals == 2; }

}  // namespace zatrax::server
