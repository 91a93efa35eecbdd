#include "app/news.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>
#include <algorithm>

#include "platform/disk_tools.h"
#include "platform/file_names.h"
#include "ui/holders.h"
#include "ui/tables.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::app {
namespace {

// Another workstation holds the news table only for a moment (it makes, replaces or
// marks it): the start and the quit wait for it that long, then go on without the news,
// which a later start shows.
template <class Fn>
decltype(auto) whenFree(Fn&& fn) {
  for (int attempt = 1;; ++attempt) {
    try {
      return fn();
    } catch (const DbfError& e) {
      if (e.kind() != DbfError::Kind::Locked || attempt == 100) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A news record as the news show it: version, date, text; the read marker aside.
using NewsRecord = std::tuple<Text, Text, Text>;

std::set<NewsRecord> newsRecords(const fs::path& table) {
  std::set<NewsRecord> out;
  auto t = whenFree([&] { return Table::open(table, OpenMode::Shared); });
  const int version = t->field("VERSIA"), date = t->field("DATE"), text = t->field("TEXT");
  auto value = [](const RecordView& r, int field) { return field < 0 ? Text() : trim(r.str(field)); };
  t->forEach([&](const RecordView& r) { out.insert({value(r, version), value(r, date), value(r, text)}); });
  return out;
}

// The installed table's bytes put in place of the folder's in one rename, so that
// another workstation reads either table whole. The folder's table keeps its
// permissions: the others sharing the folder must still be able to mark the news read.
bool replaceTable(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in && !in.eof()) return false;
  return writeFileSafely(to, bytes, "~NEWS", ".TMP", Permissions::KeptFromTarget);
}

// "Версия    4.00405" as its numbers (4, 405), compared one by one; none for no version.
std::vector<long> versionNumbers(const Text& versia) {
  std::vector<long> out;
  std::size_t i = versia.find_first_of("0123456789");
  while (i != Text::npos && i < versia.size()) {
    long n = 0;
    std::size_t j = i;
    for (; j < versia.size() && versia[j] >= '0' && versia[j] <= '9' && n < 100000000; ++j) n = n * 10 + (versia[j] - '0');
    out.push_back(n);
    if (j + 1 >= versia.size() || versia[j] != '.') break;
    i = j + 1;
  }
  return out;
}

std::vector<long> newestVersion(const std::set<NewsRecord>& news) {
  std::vector<long> newest;
  for (const auto& r : news) newest = std::max(newest, versionNumbers(std::get<0>(r)));
  return newest;
}

}  // namespace

bool takeInstalledNews(const fs::path& installedDb, const fs::path& pathDb) {
  const fs::path installed = resolveFile(installedDb / "WILLDELT.DB");
  if (!fileExists(installed)) return false;
  std::set<NewsRecord> news;
  try {
    news = newsRecords(installed);
  } catch (const DbfError&) {
    return false;  // nothing to bring
  }
  const fs::path own = resolveFile(pathDb / "WILLDELT.DB");
  std::set<NewsRecord> ownNews;
  try {
    if (fileExists(own)) ownNews = newsRecords(own);
  } catch (const DbfError& e) {
    // A damaged news table holds nothing worth keeping; one held too long is left alone.
    if (e.kind() == DbfError::Kind::Locked) return false;
  }
  // Only forward: two versions sharing a folder would otherwise swap the table at every
  // start, each bringing back its own news unread.
  if (news.empty() || (!ownNews.empty() && newestVersion(news) <= newestVersion(ownNews))) return false;
  return replaceTable(installed, own);
}

void PBEGIN(ui::Context& ctx) {
  auto path = ctx.folderDb() / "WILLDELT.DB";
  if (!fileExists(path)) return;
  try {
    auto t = whenFree([&] { return Table::open(path, OpenMode::Shared); });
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
  auto path = ctx.folderDb() / "WILLDELT.DB";
  bool any = false;
  if (fileExists(path)) {
    try {
      auto t = whenFree([&] { return Table::open(path, OpenMode::Shared); });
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
  auto path = ctx.folderDb() / "WILLDELT.DB";
  if (!fileExists(path)) return;
  try {
    Table& t = whenFree([&]() -> Table& { return ctx.db.use(path, OpenMode::Shared); });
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
