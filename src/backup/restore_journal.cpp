#include "backup/restore_journal.h"

#include <algorithm>

#include "journal/journal_table.h"
#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "ui/journaled.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::backup {
namespace {

journal::Entry restoreEntry(ui::Context& ctx, const std::vector<std::string>& restored, const Text& copyName) {
  journal::Entry r;
  r.action = static_cast<char>(journal::Action::Restored);
  r.note = ru("Копия от ") + copyName + ru(", заменены: ");
  bool first = true;
  for (const auto& name : restored) {
    const Text n = toCp866(upperAscii(name));
    if (r.note.size() + n.size() + 2 > 100) {
      r.note += ", ...";
      break;
    }
    r.note += (first ? "" : ", ") + n;
    first = false;
  }
  if (ctx.journal) return ctx.journal->stamped(std::move(r));
  // No writer yet (the program set none up): the entry is stamped as it would be.
  ui::startJournal(ctx);
  return ctx.journal->stamped(std::move(r));
}

// The entries' date and time as stored ("YYYYMMDDHH:MM:SS"): they order entries.
std::string_view when(const std::string& record) { return std::string_view(record).substr(0, 16); }

}  // namespace

void carryJournal(ui::Context& ctx, const fs::path& work, const std::vector<std::string>& restored,
                  const Text& copyName) {
  const journal::Entry r = restoreEntry(ctx, restored, copyName);
  auto copied = std::find_if(restored.begin(), restored.end(), [](const std::string& n) { return journal::isJournalFile(n); });
  if (copied == restored.end()) {
    journal::appendEntries(ctx.pathDb(), {r});
    return;
  }
  std::vector<std::string> copy;
  try {
    copy = journal::JournalFile(work / *copied).records();
  } catch (const DbfError&) {
    // A copy's journal that cannot be read is not restored over the present one.
  }
  std::vector<std::string> present;
  if (fileExists(ctx.pathDb() / journal::kJournalFile))
    present = journal::JournalFile(resolveFile(ctx.pathDb() / journal::kJournalFile)).records();

  std::vector<std::string> merged = copy;
  const bool prefix = copy.size() <= present.size() && std::equal(copy.begin(), copy.end(), present.begin());
  if (prefix) {
    merged.insert(merged.end(), present.begin() + static_cast<std::ptrdiff_t>(copy.size()), present.end());
  } else {
    // A copy of another history: what was recorded here after its last entry follows it.
    const std::string last = copy.empty() ? std::string() : std::string(when(copy.back()));
    for (const auto& rec : present)
      if (copy.empty() || when(rec) > std::string_view(last)) merged.push_back(rec);
  }
  merged.push_back(journal::encode(r));

  const fs::path made = work / ".IZMEN.NEW";
  Table::create(made, journal::journalLayout());
  {
    auto t = Table::open(made, OpenMode::Exclusive);
    t->appendRecords(merged, true);
  }
  fs::rename(made, work / *copied);
}

}  // namespace zatrax::backup
