#include "app/news.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/file_names.h"
#include "ui/holders.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::app {

void PBEGIN(ui::Context& ctx) {
  auto path = ctx.pathDb() / "WILLDELT.DB";
  if (!fileExists(path)) return;
  try {
    auto t = Table::open(path, OpenMode::Shared);
    t->goBottom();
    if (t->recCount() > 0 && trim(t->str("READDELT")) != "+") ctx.settings.set("SVEDREAD", ui::Value::of(false));
  } catch (const DbfError&) {
    // An unreadable news table leaves the news counted as read.
  }
}

namespace {

// A news text is one long line; it is shown broken at blanks into lines of `width`.
void wrapped(Text& out, const Text& text, std::size_t width) {
  Text rest = trim(text);
  while (rest.size() > width) {
    std::size_t cut = rest.rfind(' ', width);
    if (cut == Text::npos || cut == 0) cut = width;
    out += "  " + trimRight(rest.substr(0, cut)) + "\n";
    rest = trim(rest.substr(cut));
  }
  if (!rest.empty()) out += "  " + rest + "\n";
}

}  // namespace

void NEWSPROGRAMM(ui::Context& ctx) {
  Text news;
  auto path = ctx.pathDb() / "WILLDELT.DB";
  bool any = false;
  if (fileExists(path)) {
    try {
      auto t = Table::open(path, OpenMode::Shared);
      int version = t->field("VERSIA"), date = t->field("DATE"), text = t->field("TEXT");
      Text lastHead;
      t->forEach([&](const RecordView& r) {
        Text head;
        if (version >= 0) head += trim(r.raw(version));
        if (date >= 0)
          if (auto d = r.date(date)) head += (head.empty() ? "" : "   ") + ui::formatDate(*d);
        // Several records of one version share its heading.
        if (!head.empty() && head != lastHead) {
          if (any) news += "\n";
          news += head + "\n" + Text(head.size(), '-') + "\n";
          lastHead = head;
        }
        if (text >= 0) wrapped(news, Text(r.raw(text)), 76);
        any = true;
      });
    } catch (const DbfError& e) {
      ui::tellRefusal(ctx, e);
      return;
    }
  }
  if (!any) {
    ctx.ui.WIND_(ru("Сведений об изменениях нет."));
  } else {
    auto file = ctx.pathTmp() / ui::RFILE(ctx, true);
    std::ofstream(file, std::ios::binary) << news;
    ctx.ui.TEXTEDIT(file, ru("Сведения об изменениях"));
    ui::removeFile(file);
  }
  ctx.settings.set("SVEDREAD", ui::Value::of(true));
}

void WRITESVEDREAD(ui::Context& ctx) {
  auto path = ctx.pathDb() / "WILLDELT.DB";
  if (!fileExists(path)) return;
  try {
    Table& t = ctx.db.use(path, OpenMode::Shared);
    t.goBottom();
    if (t.recCount() > 0 && trim(t.str("READDELT")) != "+") {
      // Another workstation holds the lock only for its own single write; wait for it,
      // but not forever: after about six seconds the news simply stay unread.
      bool locked = false;
      for (int attempt = 0; attempt < 300; ++attempt) {
        if ((locked = t.lockRecord())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (locked) {
        t.setStr("READDELT", "+");
        t.unlockRecord();
      }
    }
  } catch (const DbfError&) {
    // Nothing is recorded when the table cannot be opened; the news stay unread.
  }
  ctx.db.closeAll();
}

}  // namespace zatrax::app
