#include "ui/journaled.h"

#include "journal/journal_table.h"
#include "platform/cp866.h"
#include "platform/file_names.h"

namespace zatrax::ui {

platform::Who whoWorksHere(const Context& ctx) {
  return platform::whoWorksHere(ctx.settings.has("USERNAME") ? platform::fromCp866(ctx.settings.text("USERNAME")) : "");
}

void startJournal(Context& ctx) {
  journal::ensureJournal(ctx.pathDb());
  const Clock& clock = ctx.clock;
  ctx.journal = std::make_unique<journal::Recorder>(ctx.pathDb(), whoWorksHere(ctx), [&clock] {
    const DateTime now = clock.now();
    return journal::Moment{now.date, formatTime(now)};
  });
}

void journaled(Context& ctx, platform::Table& table) {
  if (ctx.journal) table.watch(ctx.journal.get());
}

}  // namespace zatrax::ui
