#include "backup/restore_journal.h"

#include <algorithm>
#include <unordered_set>

#include "journal/journal_table.h"
#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "ui/journaled.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::backup {
namespace {

journal::Entry stampedEntry(ui::Context& ctx, journal::Entry e) {
  if (!ctx.journal) ui::startJournal(ctx);
  return ctx.journal->stamped(std::move(e));
}

journal::Entry setAsideEntry(ui::Context& ctx) {
  journal::Entry n;
  n.action = journal::letter(journal::Action::NewJournal);
  n.note = ru("Прежний журнал отложен в файл ") + toCp866(journal::setAside(ctx.pathDb(), ctx.clock.today()));
  return stampedEntry(ctx, std::move(n));
}

journal::Entry restoreEntry(ui::Context& ctx, const std::vector<std::string>& restored, const Text& copyName) {
  journal::Entry r;
  r.action = journal::letter(journal::Action::Restored);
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
  return stampedEntry(ctx, std::move(r));
}

// The present journal's records; one that cannot be read is set aside, never lost, and a
// restore goes on without it. `aside` gets the entry that names where it went.
std::vector<std::string> presentRecords(ui::Context& ctx, std::vector<journal::Entry>& aside) {
  const fs::path file = ctx.pathDb() / journal::kJournalFile;
  if (!fileExists(file)) return {};
  try {
    return journal::JournalFile(resolveFile(file)).records();
  } catch (const DbfError&) {
    aside.push_back(setAsideEntry(ctx));
    return {};
  }
}

}  // namespace

void carryJournal(ui::Context& ctx, const fs::path& work, const std::vector<std::string>& restored,
                  const Text& copyName) {
  const journal::Entry r = restoreEntry(ctx, restored, copyName);
  auto copied = std::find_if(restored.begin(), restored.end(), [](const std::string& n) { return journal::isJournalFile(n); });
  if (copied == restored.end()) {
    try {
      journal::appendEntries(ctx.pathDb(), {r});
    } catch (const DbfError& e) {
      if (!ui::journalBroken(e)) throw;
      journal::appendEntries(ctx.pathDb(), {setAsideEntry(ctx), r});
    }
    return;
  }
  std::vector<std::string> copy;
  try {
    copy = journal::JournalFile(work / *copied).records();
  } catch (const DbfError&) {
    // A copy's journal that cannot be read is not restored over the present one.
  }
  std::vector<journal::Entry> aside;
  const std::vector<std::string> present = presentRecords(ctx, aside);

  std::vector<std::string> merged = copy;
  const bool prefix = copy.size() <= present.size() && std::equal(copy.begin(), copy.end(), present.begin());
  if (prefix) {
    merged.insert(merged.end(), present.begin() + static_cast<std::ptrdiff_t>(copy.size()), present.end());
  } else {
    // A copy of another history: every entry recorded here that the copy lacks follows
    // it, in its order. Times cannot tell them: entries of one second, and those of a
    // workstation whose clock is behind, would be lost.
    const std::unordered_set<std::string> held(copy.begin(), copy.end());
    for (const auto& rec : present)
      if (!held.count(rec)) merged.push_back(rec);
  }
  for (const auto& n : aside) merged.push_back(journal::encode(n));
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
