/*
 * Copies the server's tables into DBF files in a folder's DB directory. moveOut settles the target
 * folder, writes each table into a staging folder inside DB, and compares the written counts and
 * amounts with the server's within the same transaction. Only when all tables agree are the staged
 * files renamed over the folder's own, and the server configuration file is removed last. A
 * failure before the renames leaves the existing tables in place, and every exception after
 * staging is named drops the staging folder.
 */
#include <memory>

#include "platform/dbf_table.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "platform/path_text.h"
#include "server/copy_text.h"
#include "server/moves.h"
#include "server/schema.h"
#include "server/server_config.h"

using namespace zatrax::platform;
namespace fs = std::filesystem;

namespace zatrax::server {
namespace {

// The line added here says the folder's tables are unchanged, so this overload fits only failures
// that come before the first rename.
[[noreturn]] void refuse(ServerError::Kind kind, std::vector<Text> lines) {
  server::refuse(kind, std::move(lines), ru("Выгрузка не выполнена: таблицы папки не изменены."));
}

// The data folder to write into: made when the folder has none; refused when it holds
// data of its own that the server's tables would replace.
fs::path targetFolderOf(const fs::path& folder) {
  fs::path db = resolveFile(folder / "DB");
  if (!isFolder(db)) {
    std::error_code ec;
    // create_directories returns false for a directory that already exists as well as for an
    // error, so the second look accepts a DB that someone else made in the meantime.
    if (!fs::create_directories(db, ec) && !isFolder(db))
      refuse(ServerError::Kind::Refused, {ru("Папка не создана:"), toCp866(pathAsUtf8(db))});
    return db;
  }
  if (worksOnServer(db)) return db;
  for (const char* file : {"FACT.DB", "LIMIT.DB", "AFACT.DB", "ALIMIT.DB"}) {
    if (!fileExists(db / file)) continue;
    std::uint32_t live = 0;
    auto t = Table::open(resolveFile(db / file), OpenMode::Shared);
    t->forEach([&](const RecordView&) { ++live; });
    if (live > 0)
      refuse(ServerError::Kind::Refused,
             {ru("В папке уже есть данные (") + Text(file) + ": " + groupedCount(live) + ru(" зап.):"),
              toCp866(pathAsUtf8(folder)),
              ru("Выгрузка делается в папку без таблиц, в новую папку программы или в папку,"),
              ru("которая работает на этом сервере.")});
  }
  return db;
}

[[noreturn]] void doesNotFit(const ServerTable& st, const FieldDef& f, const std::string& value) {
  refuse(ServerError::Kind::Data, {ru("Таблица ") + st.file + ru(" на сервере: значение поля ") + f.name +
                                       ru(" не помещается в поле таблицы DBF:"),
                                   toCp866(value)});
}

// Streams one table row by row into a new DBF file and adds up its figures on the way. fields[i]
// goes into layout column i, so columnList must name the columns in layout order.
TableFigures writeTable(PgConnection& c, const ServerTable& st, const fs::path& file) {
  DbfWriter w(file, st.layout);
  TableFigures figures = emptyFigures(st);
  std::vector<char> rec(w.recordLength());
  std::vector<std::string> fields;
  std::vector<bool> nulls;
  c.copyOut("COPY (SELECT " + columnList(st) + " FROM " + qualifiedName(st) + " ORDER BY " + orderTerms(st) +
                ") TO STDOUT",
            [&](std::string_view line) {
              splitCopyLine(line, fields, nulls);
              // The first byte of a DBF record is its deletion flag, a space for a live record;
              // the fields start at byte 1.
              rec[0] = ' ';
              // Counts the amount fields within one row: if fields[2] and fields[5] are the
              // amounts, they add to totals[0] and totals[1]. A NULL amount adds zero.
              std::size_t amount = 0;
              for (std::size_t i = 0; i < st.layout.size(); ++i) {
                const FieldDef& f = w.layout()[i];
                if (!putDbfField(rec.data() + 1, f, fields[i], nulls[i])) doesNotFit(st, f, fields[i]);
                if (isAmount(f))
                  figures.totals[amount++].second += Money(nulls[i] ? 0 : parseDecimal(fields[i], 2).value_or(0));
              }
              w.add(rec.data());
              ++figures.count;
            });
  w.commit();
  return figures;
}

// Errors are swallowed here: a throw would replace the failure being reported, or turn a finished
// move into a failed one.
void dropStaging(const fs::path& staging) {
  std::error_code ec;
  fs::remove_all(staging, ec);
}

}  // namespace

std::vector<TableFigures> moveOut(PgConnection& c, const fs::path& folder) {
  const fs::path db = targetFolderOf(folder);
  requireCurrentSchema(c);
  const fs::path staging = uniquePath(db, ".zatrax-move-out-", "");
  std::vector<TableFigures> figures;
  try {
    if (!makeFolder(staging)) refuse(ServerError::Kind::Refused, {ru("Папка не создана:"), toCp866(pathAsUtf8(staging))});
    {
      // One snapshot of every table, however others go on working.
      PgTransaction tx(c, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
      for (const auto& st : serverTables()) {
        figures.push_back(writeTable(c, st, staging / st.file));
        // Read in the same transaction as the copy, so another user's edit in between cannot cause
        // a difference.
        const TableFigures server = serverFigures(c, st);
        if (server != figures.back())
          refuse(ServerError::Kind::Data, {ru("Таблица ") + st.file + ru(" выгружена не полностью:"),
                                           ru("на сервере: ") + figureLine(server),
                                           ru("в файле:    ") + figureLine(figures.back())});
      }
      tx.commit();
    }
    // Only now are the folder's tables replaced, each whole; a table someone still has
    // open is refused before any is replaced.
    for (const auto& st : serverTables())
      if (fileExists(db / st.file)) Table::open(resolveFile(db / st.file), OpenMode::Exclusive);
    for (const auto& st : serverTables()) {
      // If the third rename fails, two tables are already replaced, so this error is thrown
      // directly and not through refuse.
      if (!renameOver(staging / st.file, resolveFile(db / st.file)))
        throw ServerError(ServerError::Kind::Data,
                          {ru("Таблица ") + st.file + ru(" не записана в папку:"), toCp866(pathAsUtf8(db)),
                           ru("Выгрузка прервана: часть таблиц папки уже заменена. Повторите выгрузку.")});
    }
    std::error_code ec;
    if (worksOnServer(db)) fs::remove(resolveFile(db / kServerConfigFile), ec);
  } catch (const DbfError& e) {
    dropStaging(staging);
    refuse(ServerError::Kind::Data, {Text(e.what())});
  } catch (...) {
    dropStaging(staging);
    throw;
  }
  dropStaging(staging);
  return figures;
}

}  // namespace zatrax::server
