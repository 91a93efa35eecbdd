/*
 * Counts a table's records and sums its amount fields on the server, then formats the result for
 * people. emptyFigures fixes which fields are summed and in what order; serverFigures fills them
 * in, and figureLine prints them.
 */
#include "server/table_figures.h"

#include "platform/money.h"

using namespace zatrax::platform;

namespace zatrax::server {
namespace {

// Puts a space wherever the digits left are a multiple of three: "2450" has three left after the 2
// and becomes "2 450". Takes digits only, without a sign.
std::string grouped(const std::string& digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

}  // namespace

TableFigures emptyFigures(const ServerTable& t) {
  TableFigures f{t.file, 0, {}};
  for (const auto& field : t.layout)
    if (isAmount(field)) f.totals.emplace_back(field.name, Money());
  return f;
}

// One statement gets the count and all sums, so they describe the same moment. An empty table sums
// to NULL, which coalesce turns into 0.
TableFigures serverFigures(PgConnection& c, const ServerTable& t) {
  TableFigures f = emptyFigures(t);
  std::string sql = "SELECT count(*)";
  // Column names are quoted, which makes PostgreSQL match their case, so the name must be lowered
  // as columnName() does.
  for (const auto& [name, total] : f.totals) {
    std::string lower;
    for (char ch : name) lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    sql += ", coalesce(sum(" + quotedName(lower) + "), 0)";
  }
  PgResult r = c.exec(sql + " FROM " + qualifiedName(t));
  f.count = std::stoull(std::string(r.value(0, 0)));
  for (std::size_t i = 0; i < f.totals.size(); ++i)
    f.totals[i].second = Money(parseDecimal(r.value(0, static_cast<int>(i) + 1), 2).value_or(0));
  return f;
}

std::vector<TableFigures> serverFigures(PgConnection& c) {
  std::vector<TableFigures> all;
  for (const auto& t : serverTables()) all.push_back(serverFigures(c, t));
  return all;
}

Text groupedCount(std::uint64_t n) { return grouped(std::to_string(n)); }

// The sign and the last three characters are set aside before grouping: "-1234.56" leaves "1234"
// and gives "-1 234,56".
Text groupedAmount(Money m) {
  const std::string plain = formatMoney(m);  // "-1234.56"
  const bool negative = plain[0] == '-';
  const std::string digits = plain.substr(negative ? 1 : 0, plain.size() - 3 - (negative ? 1 : 0));
  return (negative ? "-" : "") + grouped(digits) + "," + plain.substr(plain.size() - 2);
}

Text figureLine(const TableFigures& f) {
  Text line = padRight(f.file, 12) + ru("записей: ") + padLeft(groupedCount(f.count), 9);
  for (const auto& [name, total] : f.totals) line += "   " + name + ": " + groupedAmount(total);
  return line;
}

}  // namespace zatrax::server
