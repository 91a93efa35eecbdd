/*
 * Opens tables and reads records for the interface, turning a DbfError into a message for the user
 * and a false or empty result, so that callers test the result instead of catching. Work files
 * have a life of two steps: RFILE picks a random name and takes a hold on the file, and removeFile
 * deletes it and lets the hold go.
 */
#include "ui/tables.h"

#include <array>
#include <random>
#include <system_error>

#include "platform/file_names.h"
#include "platform/file_use.h"
#include "ui/holders.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::ui {
namespace {

bool useTable(Context& ctx, const fs::path& path, OpenMode mode) {
  try {
    ctx.db.use(path, mode);
    return true;
  } catch (const DbfError& e) {
    ui::tellRefusal(ctx, e);
    return false;
  }
}

}  // namespace

bool USEEXCLUS(Context& ctx, const fs::path& path) { return useTable(ctx, path, OpenMode::Exclusive); }
bool USESHARED(Context& ctx, const fs::path& path) { return useTable(ctx, path, OpenMode::Shared); }

Lines READDBF(Context& ctx, const fs::path& path, const EntryFn& entry, const ConditionFn& condition) {
  Lines out;
  try {
    auto table = Table::open(path, OpenMode::Shared);
    table->forEach([&](const RecordView& r) {
      // `condition` is empty when the caller gives none, and calling an empty std::function would
      // throw, hence the test before the call.
      if (!condition || condition(r, *table)) out.push_back(entry(r, *table));
    });
  } catch (const DbfError& e) {
    ui::tellRefusal(ctx, e);
    // Entries gathered before the failure are dropped, so part of a table never passes for the
    // whole.
    out.clear();
  }
  return out;
}

Text fieldText(const RecordView& r, const Table& t, std::string_view field) {
  return r.str(t.fieldOrThrow(field));
}

Text fieldNumber(const RecordView& r, const Table& t, std::string_view field, int width) {
  return padLeft(std::to_string(r.num(t.fieldOrThrow(field))), static_cast<std::size_t>(width));
}

std::string RFILE(Context& ctx, bool textFile) {
  static std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789ABCDEF";
  for (;;) {
    std::string name = "R";
    auto v = rng();
    // Takes the low 28 bits, lowest digit first: low bits 0x000001A give "A100000", so the name
    // becomes "RA100000.TXT" or "RA100000.DB".
    for (int i = 0; i < 7; ++i) name += hex[(v >> (4 * i)) & 0xF];
    name += textFile ? ".TXT" : ".DB";
    const fs::path file = ctx.pathTmp() / name;
    // Only an early way out: another copy may still take the name after this check, and then
    // NameTaken from the hold sends the loop round for a new number.
    if (fileExists(file)) continue;
    // Held from now until removeFile, so that another copy emptying the shared TEMP at
    // its start never takes a work file between its writing and its showing.
    if (holdNewWorkFile(file) != platform::WorkFileHold::NameTaken) return name;
  }
}

Text SMONTH(int month) {
  static const std::array<const char*, 12> names = {"Январь", "Февраль", "Март",     "Апрель",
                                                     "Май",    "Июнь",    "Июль",     "Август",
                                                     "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  if (month < 1 || month > 12) return Text();
  return ru(names[static_cast<std::size_t>(month - 1)]);
}

void removeFile(const fs::path& path) {
  std::error_code ec;
  fs::remove(resolveFile(path), ec);
  // The error code keeps a failed delete from throwing, so the hold is dropped in that case too.
  releaseWorkFile(path);
}

bool tablesAsStored(Context& ctx) {
  if (!ctx.server) return true;
  try {
    ctx.server->copies.freshenAll();
    return true;
  } catch (const server::ServerError& e) {
    ctx.ui.ERRORBOX(e.lines());
    return false;
  }
}

}  // namespace zatrax::ui
