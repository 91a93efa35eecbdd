/*
 * Keeps the field layouts of the program's tables in code and creates missing table files from
 * them. build lists the tables, catalogue() holds that list for the whole run, and both layoutOf
 * and createMissingTables walk through it, so a table added to build is known to both.
 */
#include "store/catalogue.h"

#include <stdexcept>

#include "platform/dbf_table.h"
#include "platform/file_names.h"

using namespace zatrax::platform;

namespace zatrax::store {
namespace {

// The nine fields that open the expense and the plan records alike. Each caller gets its own copy
// and appends its sums, so a change here alters all four tables built on it.
Layout classification() {
  return {numField("YEAR", 4),      numField("MONTH", 2),   numField("BILL", 2),
          numField("ORG", 3),       charField("MO", kMoWidth), charField("RAZDEL", 17),
          charField("KOD", 3),      charField("PODKOD", 3), numField("STATN", 4)};
}

// File names must be in upper case: layoutOf compares them with an upper-cased name and would not
// find others.
std::vector<TableInfo> build() {
  std::vector<TableInfo> t;
  t.push_back({"FACT.DB", factLayout()});
  t.push_back({"LIMIT.DB", limitLayout()});
  t.push_back({"AFACT.DB", factLayout()});
  t.push_back({"ALIMIT.DB", limitLayout()});
  t.push_back({"UCH.DB", {numField("NOM", 3), charField("UCH", 15)}});
  t.push_back({"SCET.DB", {numField("NUMBER", 2), charField("NAME", 30), numField("KODVID", 1)}});
  t.push_back({"MO.DB", {charField("MO", kMoWidth)}});
  t.push_back({"RAZDEL.DB", {charField("KOD", 17), charField("NAME", 45)}});
  t.push_back({"KOD.DB", {charField("KOD", 3), charField("NAME", 45)}});
  t.push_back({"PODKOD.DB", {charField("PODKOD", 3), charField("NAME", 45), charField("KOD", 3)}});
  t.push_back({"STAT.DB",
               {numField("STATN", 4), charField("NAME", 45), charField("PODKOD", 3), numField("GRUP", 2)}});
  t.push_back({"GRUP.DB", {numField("NUMBER", 2), charField("NAME", 45)}});
  t.push_back({"VEDOMOST.DB",
               {charField("NAME1", 60), charField("KODNAME1", 10), charField("NAME2", 60),
                charField("KODNAME2", 10), charField("NAME3", 60), charField("KODNAME3", 10),
                charField("NAME4", 60), charField("KODNAME4", 10), charField("KOD1", 10),
                charField("KOD2", 10), charField("KOD3", 10)}});
  // The closing false is missingMeansLoss; entries that leave it out count as data whose absence
  // is a loss.
  t.push_back({"DATEZIP.DB", {dateField("DATEZIP")}, false});
  t.push_back({"WILLDELT.DB",
               {charField("VERSIA", 20), dateField("DATE"), charField("TEXT", 200), charField("READDELT", 1)},
               false});
  return t;
}

}  // namespace

Layout factLayout() {
  Layout l = classification();
  // The width includes the point and the decimals, so the largest sum is 999999999.99.
  l.push_back(numField("SUMMA", 12, 2));
  return l;
}

// SUMMA stands second among the sums here and is wider than in factLayout, so neither its position
// nor its width carries over between the two layouts.
Layout limitLayout() {
  Layout l = classification();
  l.push_back(numField("SUMMA2", 15, 2));
  l.push_back(numField("SUMMA", 14, 2));
  l.push_back(numField("SUMMA1", 14, 2));
  return l;
}

const std::vector<TableInfo>& catalogue() {
  // Built on the first call and never changed, so the references handed out, those from layoutOf
  // included, stay valid while the program runs.
  static const std::vector<TableInfo> tables = build();
  return tables;
}

const Layout& layoutOf(const std::string& file) {
  std::string up = upperAscii(file);
  for (const auto& t : catalogue())
    if (t.file == up) return t.layout;
  throw std::out_of_range("unknown table " + file);
}

// Names come back in catalogue order, and only for tables this call made itself; one that appeared
// between the test and the creation is not reported.
std::vector<std::string> createMissingTables(const std::filesystem::path& pathDb) {
  std::vector<std::string> created;
  for (const auto& t : catalogue()) {
    if (fileExists(pathDb / t.file)) continue;
    // Another workstation starting at the same moment may make it first: its table stays.
    if (Table::createIfAbsent(pathDb / t.file, t.layout)) created.push_back(t.file);
  }
  return created;
}

}  // namespace zatrax::store
