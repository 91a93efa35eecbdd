/*
 * Copies a folder's DBF tables to a server that does not yet hold the program's tables, then
 * switches the folder over to it. moveIn holds the files, creates the tables in one transaction,
 * and compares each copied table's figures with those read back from the server. A refusal on the
 * way leaves before the commit, and the closing line of its message rests on that. The server
 * configuration is written last, once the data is there.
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

// Adds the line saying that nothing was changed, so it may be used only before the commit.
[[noreturn]] void refuse(ServerError::Kind kind, std::vector<Text> lines) {
  server::refuse(kind, std::move(lines), ru("Перенос не выполнен: на сервере ничего не изменено."));
}

fs::path dataFolderOf(const fs::path& folder) {
  const fs::path db = resolveFile(folder / "DB");
  if (!isFolder(db))
    refuse(ServerError::Kind::Refused,
           {ru("Папка не является папкой программы (в ней нет папки DB):"), toCp866(pathAsUtf8(folder))});
  if (worksOnServer(db))
    refuse(ServerError::Kind::Refused, {ru("Папка уже работает на сервере (в папке DB есть SERVER.CFG):"),
                                        toCp866(pathAsUtf8(folder))});
  return db;
}

// `at[i]` is the place in the file's record of the server's column i, negative when the file has
// no such field.
TableFigures copyRecords(PgConnection& c, Table& t, const ServerTable& st, const std::vector<int>& at) {
  TableFigures figures = emptyFigures(st);
  CopyIn in(c, "COPY " + qualifiedName(st) + " (" + columnList(st) + ") FROM STDIN");
  std::string line;
  t.forEach([&](const RecordView& r) {
    line.clear();
    std::size_t amount = 0;
    for (std::size_t i = 0; i < st.layout.size(); ++i) {
      if (i > 0) line += '\t';
      const FieldDef& f = st.layout[i];
      if (at[i] < 0) appendNoValue(line);
      else appendCopyField(line, r, at[i], f);
      // The position advances for a missing amount too; otherwise the next amount would be added
      // to the wrong total. If the first of two is missing, the second still goes to totals[1].
      if (isAmount(f) && at[i] >= 0) figures.totals[amount++].second += Money(r.scaled(at[i], 2));
      else if (isAmount(f)) ++amount;
    }
    line += '\n';
    in.write(line);
    ++figures.count;
  });
  // The server may report a rejected row no sooner than here, so the figures hold only once this
  // returns.
  in.finish();
  return figures;
}

// A record the server's field cannot hold (a table of a wider layout) names the table,
// and the server says which record and field.
TableFigures copyTable(PgConnection& c, Table& t, const ServerTable& st) {
  // Fields are matched by name, so their order in the file does not matter.
  const std::vector<int> at = fieldsByName(t.layout(), st, ru("Перенос не выполнен: на сервере ничего не изменено."));
  try {
    return copyRecords(c, t, st, at);
  } catch (const ServerError& e) {
    // Other failures, such as a lost connection, pass on unchanged, as they say nothing about the
    // table's records.
    if (e.kind() != ServerError::Kind::Data) throw;
    std::vector<Text> lines = {ru("Таблица ") + st.file + ru(": запись не помещается в таблицу сервера:")};
    if (e.lines().size() > 1) lines.push_back(e.lines()[1]);
    refuse(ServerError::Kind::Data, lines);
  }
}

// The folder's figures were summed while its file was read, the server's come from the stored
// rows, so a difference shows records or amounts that did not arrive as sent.
void checkFigures(PgConnection& c, const ServerTable& st, const TableFigures& folder) {
  const TableFigures server = serverFigures(c, st);
  if (server == folder) return;
  refuse(ServerError::Kind::Data, {ru("Таблица ") + st.file + ru(" на сервере не совпала с таблицей папки:"),
                                   ru("в папке:   ") + figureLine(folder), ru("на сервере: ") + figureLine(server)});
}

}  // namespace

std::vector<TableFigures> moveIn(PgConnection& c, const fs::path& folder, const std::string& configLine) {
  const fs::path db = dataFolderOf(folder);
  try {
    // Every table held first, so that nobody changes one while the others are copied.
    std::vector<std::unique_ptr<Table>> held;
    // A missing file leaves a null in its place, which keeps `held` in step with serverTables().
    for (const auto& st : serverTables())
      held.push_back(fileExists(db / st.file) ? Table::open(resolveFile(db / st.file), OpenMode::Exclusive) : nullptr);

    // Declared after `held`, so it ends before the files are let go.
    PgTransaction tx(c);
    // Taken before the version is read: another move asking for the same lock waits until this
    // transaction ends instead of creating tables beside it.
    c.exec("SELECT pg_advisory_xact_lock(hashtext('zatrax schema'))");
    if (const int v = schemaVersion(c); v != 0)
      refuse(ServerError::Kind::Refused, {ru("На сервере ") + c.name() + ru(" уже есть таблицы программы (версия ") +
                                              std::to_string(v) + ru(").")});
    createTables(c);
    std::vector<TableFigures> figures;
    for (std::size_t i = 0; i < serverTables().size(); ++i) {
      const ServerTable& st = serverTables()[i];
      // A table without a file is checked as well, against empty figures.
      figures.push_back(held[i] ? copyTable(c, *held[i], st) : emptyFigures(st));
      checkFigures(c, st, figures.back());
    }
    tx.commit();
    // Written before the commit, it would send the folder to a server without its data if the
    // commit failed.
    writeServerConfig(db, configLine);
    return figures;
  } catch (const DbfError& e) {
    refuse(ServerError::Kind::Data, {Text(e.what())});
  }
}

}  // namespace zatrax::server
