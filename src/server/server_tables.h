#pragma once
// The program's tables as the server keeps them: one table of schema zatrax for each
// table of the data folder, named as the file in lower case without its extension, with
// the same fields in lower case, and a row id and a row version of the server's own.
#include <string>
#include <vector>

#include "platform/dbf_field.h"

namespace zatrax::server {

inline constexpr const char* kSchema = "zatrax";

struct ServerTable {
  std::string file;  ///< the data folder's file, upper case: "FACT.DB"
  std::string name;  ///< the server's table: "fact"
  platform::Layout layout;
  /// The fields the program keeps the table sorted by; empty: in the order written.
  std::vector<std::string> key;
};

/// Every table the server keeps: the data folder's tables less the change news, which
/// stay in the folder with the help file, and the change journal.
const std::vector<ServerTable>& serverTables();
/// The server's table of a data folder file (case-insensitive); nullptr when it has none.
const ServerTable* serverTableOf(const std::string& file);

/// `zatrax."fact"`.
std::string qualifiedName(const ServerTable& t);
/// The field's name on the server, quoted: `"summa"`.
std::string columnName(const platform::FieldDef& f);
/// The field's type on the server: varchar(n), numeric(n,d), date or boolean.
std::string columnType(const platform::FieldDef& f);
/// The quoted fields in layout order, separated by commas.
std::string columnList(const ServerTable& t);
/// ORDER BY's terms: the key as the program sorts it (text by its CP866 bytes, a blank
/// number as zero), then the order rows were written in.
std::string orderTerms(const ServerTable& t);
/// For each field of the server's table, the field of the same name in a DBF table of
/// layout `file` (-1: it has none, the field goes without a value). A field of another
/// type, or one the server's table lacks (it would be lost), throws ServerError(Data)
/// with `unchanged` as its last line.
std::vector<int> fieldsByName(const platform::Layout& file, const ServerTable& st, const std::string& unchanged);
/// Whether a field holds an amount (a number with two decimals), whose total is checked.
bool isAmount(const platform::FieldDef& f);

}  // namespace zatrax::server
