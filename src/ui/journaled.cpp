#include "ui/journaled.h"

#include "journal/journal_table.h"
#include "platform/cp866.h"
#include "platform/file_names.h"
#include "ui/holders.h"

namespace zatrax::ui {

platform::Who whoWorksHere(const Context& ctx) {
  // On a server the login the server knows is who works, in the journal and the list of
  // running copies alike: no setting of the program can stand for it.
  if (ctx.server) {
    platform::Who who = platform::whoWorksHere("");
    who.user = ctx.server->connection->user();
    return who;
  }
  return platform::whoWorksHere(ctx.settings.has("USERNAME") ? platform::fromCp866(ctx.settings.text("USERNAME")) : "");
}

void startJournal(Context& ctx) {
  journal::ensureJournal(ctx.pathDb());
  const Clock& clock = ctx.clock;
  ctx.journal = std::make_unique<journal::Recorder>(ctx.pathDb(), whoWorksHere(ctx), [&clock] {
    const DateTime now = clock.now();
    return journal::Moment{now.date, formatTime(now)};
  });
  // A cell typed into a browse is refused by the journal as a routine's change is: with
  // the same way out, so that the accountant goes on without leaving the program.
  ctx.ui.setRefusalTeller([&ctx](const platform::DbfError& e) {
    if (!journalBroken(e)) return false;
    tellRefusal(ctx, e);
    return true;
  });
}

bool journalBroken(const platform::DbfError& e) {
  return e.kind() != platform::DbfError::Kind::Locked && journal::isJournalFile(e.table().filename().string());
}

bool offerNewJournal(Context& ctx, const Lines& why) {
  using platform::ru;
  Lines lines = why;
  lines.push_back(Text());
  lines.push_back(ru("Журнал можно отложить (он останется в папке данных под другим"));
  lines.push_back(ru("именем и попадёт в архивные копии) и начать новый."));
  if (ctx.ui.ALERTBOX(ru("Журнал изменений"), lines, {ru("Оставить как есть"), ru("Отложить и начать новый")}) != 2)
    return false;
  std::string aside;
  try {
    aside = journal::setAside(ctx.pathDb(), ctx.clock.today());
  } catch (const platform::DbfError& e) {
    ctx.ui.ERRORBOX({Text(e.what()), ru("Новый журнал не начат.")});
    return false;
  }
  try {
    if (!ctx.journal) startJournal(ctx);
    journal::Entry first;
    first.action = journal::letter(journal::Action::NewJournal);
    first.note = ru("Прежний журнал отложен в файл ") + platform::toCp866(aside);
    ctx.journal->record(first);
  } catch (const platform::DbfError& e) {
    // The old journal has moved all the same: the user must know where it is now.
    ctx.ui.ERRORBOX({Text(e.what()), ru("Прежний журнал отложен в файл ") + platform::toCp866(aside) +
                                         ru(", но новый журнал начать не удалось.")});
    return false;
  }
  ctx.ui.MADEINFORM({ru("Прежний журнал сохранён в папке данных как ") + platform::toCp866(aside) + ".",
                     ru("Начат новый журнал изменений.")});
  return true;
}

void journaled(Context& ctx, platform::Table& table) {
  if (ctx.journal) table.watch(ctx.journal.get());
}

}  // namespace zatrax::ui
