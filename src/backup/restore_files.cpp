#include "backup/restore_files.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup/entry_names.h"
#include "backup/restore_journal.h"
#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "platform/file_use.h"
#include "platform/local_time.h"
#include "platform/path_text.h"
#include "platform/zip_archive.h"
#include "ui/holders.h"
#include "ui/who_is_working.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::backup {
namespace {

struct Planned {
  std::size_t index;
  std::string file;  ///< name in the archive (UTF-8)
  fs::path target;   ///< the data file it replaces
};

Text unchanged() { return ru("Данные программы не изменены."); }

void refuseEntry(ui::Context& ctx, std::string_view stored) {
  ctx.ui.ERRORBOX({ru("Архивная копия содержит недопустимый файл:"), toCp866(entryNameUtf8(stored)),
                   ru("Восстановление невозможно. ") + unchanged()});
}

std::string modifiedText(std::time_t t) {
  const std::tm tm = localTime(t);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// The files to restore, or nothing (the user told why) when the archive must be refused.
std::optional<std::vector<Planned>> plan(ui::Context& ctx, const ZipReader& reader) {
  std::vector<Planned> files;
  std::set<std::string> seen;
  const auto& entries = reader.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EntryName e = checkEntryName(entries[i].name);
    if (e.kind == EntryName::Kind::Folder || e.kind == EntryName::Kind::Hidden) continue;
    fs::path target = resolveFile(ctx.pathDb() / e.file);
    std::error_code ec;
    if (e.kind == EntryName::Kind::Refused || !seen.insert(upperAscii(e.file)).second ||
        fs::is_directory(target, ec)) {
      refuseEntry(ctx, entries[i].name);
      return std::nullopt;
    }
    files.push_back({i, e.file, target});
  }
  if (files.empty()) {
    ctx.ui.ERRORBOX({ru("В архивной копии нет файлов данных программы!"), unchanged()});
    return std::nullopt;
  }
  return files;
}

bool enoughSpace(const fs::path& folder, const ZipReader& reader, const std::vector<Planned>& files) {
  std::uintmax_t need = 0;
  for (const auto& f : files) need += reader.entries()[f.index].size;
  auto free = freeSpace(folder);
  return !free || *free >= need;
}

// Removes the work folder on every way out.
struct WorkFolder {
  fs::path path;
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

bool holdTargets(ui::Context& ctx, const std::vector<Planned>& files, std::vector<ExclusiveHold>& held) {
  Text busy;
  bool noLocks = false;
  for (const auto& f : files) {
    held.emplace_back(f.target);
    if (held.back().probe() == LockProbe::NoLocks) noLocks = true;
    if (held.back().probe() == LockProbe::InUse)
      busy += (busy.empty() ? "" : ", ") + toCp866(f.target.filename().string());
  }
  if (noLocks) {
    ctx.ui.ERRORBOX({ru("Восстановление невозможно: папка данных не поддерживает блокировку файлов!"), unchanged()});
    return false;
  }
  if (busy.empty()) return true;
  ui::Lines lines{ru("Восстановление невозможно: с данными работают другие рабочие станции."),
                  ru("Заняты: ") + busy + ".", ru("Все рабочие станции (кроме вашей) должны выйти из программы"),
                  ru("и не работать с ней во время восстановления данных!"), unchanged()};
  for (std::size_t i = 0; i < held.size() && i < files.size(); ++i)
    if (held[i].probe() == LockProbe::InUse)
      for (auto& l : ui::holderLines(ctx, files[i].target)) lines.push_back(std::move(l));
  ui::tellOfferingTheList(ctx, lines);
  return false;
}

}  // namespace

struct CopyRestore::State {
  std::unique_ptr<ZipReader> reader;
  std::vector<Planned> files;
  std::vector<ExclusiveHold> held;
  std::optional<WorkFolder> work;
};

CopyRestore::CopyRestore(ui::Context& ctx, const fs::path& zip) : ctx_(ctx), state_(std::make_unique<State>()) {
  try {
    state_->reader = std::make_unique<ZipReader>(zip);
  } catch (const ZipError&) {
    ctx.ui.ERRORBOX({ru("Архивная копия повреждена или не читается!"), ru("Восстановление невозможно. ") + unchanged()});
    return;
  }
  auto files = plan(ctx, *state_->reader);
  if (!files) return;
  state_->files = std::move(*files);
  // A table another workstation has open would be replaced under it, and its later work
  // would go into a removed file. Every file to be replaced is held as an exclusively
  // opened table is, from before the first question until it has been replaced.
  ready_ = holdTargets(ctx, state_->files, state_->held);
}

CopyRestore::~CopyRestore() = default;

bool CopyRestore::unpack(const fs::path& shown) {
  ZipReader& reader = *state_->reader;
  std::vector<ui::ArchiveEntry> shownEntries;
  for (const auto& e : reader.entries()) shownEntries.push_back({entryNameUtf8(e.name), e.size, modifiedText(e.modified)});
  if (!ctx_.ui.TESTANDSHOWARCHIVE(shown, shownEntries)) return false;

  if (!enoughSpace(ctx_.pathDb(), reader, state_->files)) {
    ctx_.ui.ERRORBOX({ru("Недостаточно места на диске для восстановления данных!"), unchanged()});
    return false;
  }
  // The work folder sits in the data folder, so that putting a file in place is a rename
  // on the same disk; a folder is never part of a copy.
  state_->work.emplace(WorkFolder{uniquePath(ctx_.pathDb(), "~REZIP", ".TMP")});
  const fs::path& work = state_->work->path;
  std::error_code ec;
  try {
    if (!fs::create_directory(work, ec)) throw ZipError("cannot create " + pathAsUtf8(work));
    for (const auto& f : state_->files) reader.extract(f.index, work / f.file);
  } catch (const ZipError&) {
    ctx_.ui.ERRORBOX({ru("Ошибка извлечения данных из архивной копии!"), unchanged()});
    return false;
  }
  return true;
}

bool CopyRestore::replace(const Text& copyName) {
  const fs::path& work = state_->work->path;
  // The restore is in the journal before anything is replaced, and the journal loses no
  // entry made since the copy.
  try {
    std::vector<std::string> names;
    for (const auto& f : state_->files) names.push_back(f.file);
    carryJournal(ctx_, work, names, copyName);
  } catch (const DbfError& e) {
    ctx_.ui.ERRORBOX({ru("Восстановление невозможно: не удалось записать журнал изменений."), Text(e.what()), unchanged()});
    return false;
  } catch (const fs::filesystem_error&) {
    ctx_.ui.ERRORBOX({ru("Восстановление невозможно: не удалось записать журнал изменений."), unchanged()});
    return false;
  }
  for (const auto& f : state_->files) {
    if (!renameOver(work / f.file, f.target)) {
      ctx_.ui.ERRORBOX({ru("Ошибка восстановления данных!"), ru("Не удалось заменить файл ") + toCp866(f.file)});
      return false;
    }
  }
  return true;
}

}  // namespace zatrax::backup
