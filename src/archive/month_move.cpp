#include "archive/month_move.h"

#include "platform/dbf_error.h"
#include "platform/disk_tools.h"
#include "ui/tables.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::archive {
namespace {

// The appended records must be on disk before the source loses them.
void syncToDisk(const fs::path& table) {
  if (!syncFile(table))
    throw DbfError(DbfError::Kind::Io, ru("Ошибка записи таблицы ") + table.filename().string() + "!");
}

// The month's extract in TEMP goes whatever happens.
struct TempFile {
  fs::path path;
  ~TempFile() { ui::removeFile(path); }
};

}  // namespace

bool moveMonth(ui::Context& ctx, const std::string& source, const std::string& target, int year, int month) {
  if (!ui::USEEXCLUS(ctx, ctx.pathDb() / target)) {
    ctx.db.closeAll();
    return false;
  }
  Table& to = ctx.db.current();
  if (!ui::USEEXCLUS(ctx, ctx.pathDb() / source)) {
    ctx.db.closeAll();
    return false;
  }
  Table& from = ctx.db.current();

  const int fy = from.fieldOrThrow("YEAR"), fm = from.fieldOrThrow("MONTH");
  auto inPeriod = [fy, fm, year, month](const RecordView& r) { return r.num(fy) == year && r.num(fm) == month; };

  // The source is held exclusively, so the records reach the target through an extract.
  TempFile extract{ctx.pathTmp() / ui::RFILE(ctx, false)};
  if (from.copyTo(extract.path, inPeriod) > 0) {
    to.appendFrom(extract.path, [](const RecordView&) { return true; });
    syncToDisk(to.path());
    from.deleteWhere(inPeriod);
    from.pack();
  }
  ctx.db.closeAll();
  return true;
}

}  // namespace zatrax::archive
