/*
 * Fills a new program folder with tables, help and resource files, reads the command line that
 * asks for one, and keeps large generated folders in a cache. writeProgramFolder makes the
 * directories first, then the empty tables, then their contents, because the writers of FACT.DB
 * and LIMIT.DB need tables that already exist. An installed folder stops after the change news,
 * help and readme; a sample folder also gets reference books and expense records.
 * cachedLargeFolder runs the same writer in a work folder and moves the result into place.
 */
#include "sample_folder.h"

#include <unistd.h>

#include <charconv>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "classification.h"
#include "sample_journal.h"
#include "expense_records.h"
#include "help_files.h"
#include "helpfile/help_file.h"
#include "platform/cp866.h"
#include "release/release.h"
#include "store/catalogue.h"
#include "table_builder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;
using namespace std::chrono;

namespace zatrax::sample {
namespace {

// Part of the benchmark cache's folder names: raise it whenever the generated
// contents change, so that stale caches are not measured.
constexpr int kGeneratorVersion = 2;

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the stream's buffer, so a full disk may show only here. The check comes after
  // it and covers opening, writing and closing together.
  out.close();
  if (!out) throw std::runtime_error("Не удалось записать файл " + file.string());
}

void writeReferenceBooks(const fs::path& db, year_month_day today) {
  const Classification& c = classification();
  {
    TableBuilder t(db / "KOD.DB");
    for (const auto& a : c.articles) t.row().text("KOD", a.kod).text("NAME", a.name).add();
    t.commit();
  }
  {
    TableBuilder t(db / "PODKOD.DB");
    for (const auto& s : c.subArticles) t.row().text("PODKOD", s.podkod).text("NAME", s.name).text("KOD", s.kod).add();
    t.commit();
  }
  {
    TableBuilder t(db / "SCET.DB");
    for (const auto& s : c.sources) t.row().number("NUMBER", s.number).text("NAME", s.name).number("KODVID", s.kodvid).add();
    t.commit();
  }
  {
    TableBuilder t(db / "UCH.DB");
    // The institution's kind is not stored in the table; it stays in the classification only.
    for (const auto& u : c.institutions) t.row().number("NOM", u.nom).text("UCH", u.name).add();
    t.commit();
  }
  {
    TableBuilder t(db / "MO.DB");
    for (const auto& j : c.journals) t.row().text("MO", j).add();
    t.commit();
  }
  {
    TableBuilder t(db / "RAZDEL.DB");
    for (const auto& b : c.budgetCodes) t.row().text("KOD", b.kod).text("NAME", b.name).add();
    t.commit();
  }
  {
    TableBuilder t(db / "GRUP.DB");
    for (const auto& g : c.groups) t.row().number("NUMBER", g.number).text("NAME", g.name).add();
    t.commit();
  }
  {
    TableBuilder t(db / "STAT.DB");
    for (const auto& s : c.items)
      t.row().number("STATN", s.statn).text("NAME", s.name).text("PODKOD", s.podkod).number("GRUP", s.grup).add();
    t.commit();
  }
  {
    TableBuilder t(db / "VEDOMOST.DB");
    t.row()
        .text("NAME1", ru("Общее образование"))
        .text("KODNAME1", ru("0702"))
        .text("NAME2", ru("Управление образования администрации района"))
        .text("KODNAME2", ru("975"))
        .text("NAME3", ru("Школы - детские сады, школы начальные, неполные средние"))
        .text("KODNAME3", ru("4219900"))
        .text("NAME4", ru("Выполнение функций бюджетными учреждениями"))
        .text("KODNAME4", ru("001"))
        .text("KOD1", ru("0503309"))
        .text("KOD2", ru("02104517"))
        .text("KOD3", ru("383"))
        .add();
    t.commit();
  }
  {
    TableBuilder t(db / "DATEZIP.DB");
    // A year_month_day cannot have days subtracted from it, so the step goes through sys_days,
    // which also crosses month ends: 2 March 2024 gives 28 February 2024.
    t.row().date("DATEZIP", year_month_day(sys_days(today) - days(3))).add();
    t.commit();
  }
}

// Change news of the last versions; the newest is still unread, so the program
// shows its new-version notice once.
void writeChangeNews(const fs::path& db) {
  struct News {
    const char* version;
    year_month_day date;
    const char* text;
  };
  const News news[] = {
      {"Версия    4.00401", year(2019) / 2 / 11,
       "Добавлен отчет \"Фактические расходы (по группам расходов учреждения)\" и справочник групп расходов."},
      {"Версия    4.00403", year(2019) / 5 / 20,
       "Ведомость аналитического учета печатается в двух вариантах: с учетом кассовых расходов и без них."},
      {"Версия    4.00405", year(2019) / 7 / 24,
       "Добавлен отчет \"Фактические расходы (с учетом заключительной записи)\". Исправлена печать итогов по "
       "журналам операций."},
      {"Версия    4.00405", year(2019) / 7 / 24,
       "Справка открывается в окне самой программы: клавиша F1 в любом окне открывает ее сразу на разделе "
       "об этом окне (ввод, отчет, справочник, архив). Отдельная программа просмотра не нужна."},
      {"Версия    4.00405", year(2019) / 7 / 24,
       "В справке - полное руководство пользователя с картинками: каждый пункт меню, ввод, отчеты с "
       "образцами, архив, резервные копии, новая папка, сообщения программы и что делать."},
      {"Версия    4.00405", year(2019) / 7 / 24,
       "В окне справки есть оглавление и поиск (Ctrl+F, F3); кнопка \"Открыть в браузере\" передает справку "
       "программе просмотра компьютера. Новая папка программы получает справку своей версии."},
      {"Версия    4.00405", year(2019) / 7 / 24,
       "Каждый отчет сохраняется в таблицу Excel (кнопка \"В Excel\", Ctrl+E): суммы - числами, итоги - "
       "жирным, с группировкой строк."},
      {"Версия    4.00405", year(2019) / 7 / 24,
       "Добавлен отчет \"Исполнение сметы\" (меню \"Отчеты\"): план и факт по месяцам на графике и в "
       "таблице по статьям с процентом исполнения."},
      {"Версия    4.00405", year(2019) / 7 / 24,
       "Добавлена \"Проверка данных\" (меню \"Данные\"): все записи с неверными кодами, периодом или "
       "нулевой суммой, с переходом к исправлению записи."},
      {"Версия    4.00405", year(2019) / 7 / 24,
       "При вводе: перед удалением незаполненных строк с введенной суммой программа спрашивает; работа "
       "с клавиатуры без мыши после любого окна."},
  };
  // This release's news, under the version and day the build gives (src/release).
  const char* const releaseNews[] = {
      "Журнал изменений (меню \"Данные\"): кто, когда, на каком рабочем месте и что изменил в данных и "
      "справочниках - было и стало; отбор, выгрузка в Excel, возврат записи (Ctrl+Z).",
      "Поиск и отбор строк во всех окнах с таблицей: строка поиска (Ctrl+F, F3) и окно \"Отбор\" "
      "(Ctrl+Shift+F) по любым колонкам, с числом и суммой отобранных записей.",
      "\"Кто работает\" (меню \"Утилиты\"): копии программы, запущенные с этой папкой, их рабочие места, "
      "пункты меню и таблицы; сообщение о занятой таблице называет, кто ее держит.",
      "После резервной копии программа предлагает сохранить вторую копию на другой диск (флешку); при "
      "восстановлении \"Другая копия...\" выбирает копию из любой папки.",
      "Восстановление из копии не начинается, пока другие рабочие места держат таблицы, и не идет дальше, "
      "если не удалась копия сегодняшних данных для отката.",
      "Таблицы папки программы можно хранить на сервере PostgreSQL (команда zatrax-server); права "
      "бухгалтеров дают роли сервера: бухгалтер, главбух, просмотр.",
      "Программа устанавливается пакетом с пунктом в меню рабочего стола; папка программы выбирается при "
      "первом запуске и запоминается.",
  };
  TableBuilder t(db / "WILLDELT.DB");
  // Both lists go into the table as one run of rows, the older news first. With 10 entries in news
  // and 7 in releaseNews, i = 9 is the last older row and i = 10 reads releaseNews[0]. New entries
  // belong at the end of releaseNews to keep the order.
  const std::size_t count = std::size(news) + std::size(releaseNews);
  for (std::size_t i = 0; i < count; ++i) {
    const bool old = i < std::size(news);
    // READDELT is "+" in each row but the last, where i + 1 equals count; that blank is what
    // leaves a single entry unread.
    t.row()
        .text("VERSIA", old ? ru(news[i].version) : release::versionLine())
        .date("DATE", old ? news[i].date : release::date())
        .text("TEXT", ru(old ? news[i].text : releaseNews[i - std::size(news)]))
        .text("READDELT", i + 1 < count ? "+" : "")
        .add();
  }
  t.commit();
}

// Accepts decimal digits only, over the whole text: "12x" stops before the end, "-1", "+1" and "
// 1" fail at the first character, and a value above 64 bits sets ec. After a false result out may
// still have changed ("12x" leaves 12 in it), so callers must not use it.
bool parseNumber(const std::string& text, std::uint64_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && p == end;
}

}  // namespace

std::pair<int, int> sampleYears(year_month_day today) {
  int y = static_cast<int>(today.year());
  return {y - 1, y};
}

// The calendar day in the machine's local time zone, not in UTC. tm_year counts from 1900 and
// tm_mon from 0, hence the two corrections.
year_month_day systemToday() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return year(tm.tm_year + 1900) / month(static_cast<unsigned>(tm.tm_mon + 1)) / day(static_cast<unsigned>(tm.tm_mday));
}

void writeProgramFolder(const fs::path& folder, const Options& options) {
  // A date that is not a real calendar day, such as 30 February, counts as not given, and the
  // system's day is used.
  year_month_day today = options.today.ok() ? options.today : systemToday();
  fs::path db = folder / "DB";
  std::error_code ec;
  // Checked before anything is created, so a refusal leaves the folder as it was. An empty DB
  // directory is accepted. If its contents cannot be read, is_empty returns false and the folder
  // is refused too. Only DB is looked at: an existing README.TXT in RESOURCE is overwritten.
  if (fs::exists(db, ec) && !fs::is_empty(db, ec))
    throw std::runtime_error("В папке " + db.string() +
                             " уже есть файлы. Образец создается только в новой папке, чтобы не затереть данные.");
  // Here seed, records and today have no effect: the tables are created, but of them only
  // WILLDELT.DB is filled by this branch.
  if (options.installed) {
    for (const char* sub : {"DB", "RESOURCE"}) fs::create_directories(folder / sub);
    store::createMissingTables(db);
    writeChangeNews(db);
    writeFile(db / "ZATRAX.mht", std::string(helpfile::helpFile()));
    writeFile(folder / "RESOURCE" / "README.TXT", resourceReadme());
    return;
  }
  for (const char* sub : {"DB", "TEMP", "ZIP", "RESOURCE"}) fs::create_directories(folder / sub);
  store::createMissingTables(db);
  writeReferenceBooks(db, today);
  writeChangeNews(db);
  writeFile(db / "ZATRAX.mht", std::string(helpfile::helpFile()));
  writeFile(folder / "RESOURCE" / "README.TXT", resourceReadme());
  writeFile(folder / "RESOURCE" / "KLASSIF.TXT", resourceClassification());
  // A given record count replaces the ordinary ledger and its journal with bulk rows, which start
  // in the year before today's.
  if (options.records) {
    writeLargeTables(db, *options.records, options.seed, sampleYears(today).first);
  } else {
    Ledger ledger = sampleLedger(options.seed, today);
    writeFact(db / "FACT.DB", ledger.fact);
    writeLimit(db / "LIMIT.DB", ledger.limit);
    writeSampleJournal(db, today);
  }
}

std::string usage() { return "Использование: zatrax-sample ПАПКА [--seed N] [--records N] [--installed]"; }

// Problems are reported through cl.error, not by an exception, and the first one ends the reading.
// The options read up to then stay in the result, so the caller has to look at error before using
// them. When an option is repeated, the last value counts.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  auto fail = [&cl](std::string message) {
    cl.error = std::move(message);
    return cl;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--installed") {
      cl.options.installed = true;
    } else if (a == "--seed" || a == "--records") {
      if (i + 1 >= args.size()) return fail("После " + a + " нужно число.");
      std::uint64_t n = 0;
      // The next argument is taken as the value whatever it looks like, so "--seed --installed"
      // reports "--installed" as a wrong number.
      if (!parseNumber(args[++i], n)) return fail("Неверное число после " + a + ": " + args[i]);
      if (a == "--seed") {
        cl.options.seed = n;
      } else {
        // The range is checked on the 64-bit value, before the cast below: narrowed first,
        // 4294967297 would pass as 1.
        if (n < 1 || n > kMaxRecords)
          return fail("Число записей должно быть от 1 до " + std::to_string(kMaxRecords) + ".");
        cl.options.records = static_cast<std::uint32_t>(n);
      }
    } else if (a.starts_with("-")) {
      // A folder whose own name starts with a dash can still be given as "./-name".
      return fail("Неизвестный параметр: " + a);
    } else if (!cl.folder.empty()) {
      return fail("Указано больше одной папки: " + a);
    } else {
      cl.folder = a;
    }
  }
  // An empty argument also ends up here, since it leaves the folder empty.
  if (cl.folder.empty()) return fail("Не указана папка.");
  return cl;
}

// Returns the ready folder for this count, seed and generator version, generating it on first use.
// 1000 records with seed 7 are kept in "large-1000-seed7-v2". A folder counts as ready only if it
// holds the COMPLETE file.
fs::path cachedLargeFolder(const fs::path& cacheRoot, std::uint32_t records, std::uint64_t seed) {
  std::string name = "large-" + std::to_string(records) + "-seed" + std::to_string(seed) + "-v" +
                     std::to_string(kGeneratorVersion);
  fs::path done = cacheRoot / name;
  if (fs::exists(done / "COMPLETE")) return done;
  fs::create_directories(cacheRoot);
  // Generated aside and renamed into place, so a half-written folder is never used.
  fs::path work = cacheRoot / (name + ".tmp-" + std::to_string(::getpid()));
  // Process numbers are reused, so an interrupted run may have left a folder of this name; its
  // filled DB would make writeProgramFolder refuse.
  fs::remove_all(work);
  // The day is a constant, not the system's, so a cached folder does not depend on when it was
  // generated.
  writeProgramFolder(work, Options{seed, records, kBenchToday});
  // Must stay the last file written: an exception above leaves the work folder without the marker.
  writeFile(work / "COMPLETE", "");
  std::error_code ec;
  // Another process may have finished the same folder during the generation; its copy is then used
  // and this one dropped.
  if (fs::exists(done / "COMPLETE")) {
    fs::remove_all(work, ec);
    return done;
  }
  // What is left at the target has no marker, and a rename onto a directory that is not empty
  // would fail.
  fs::remove_all(done, ec);
  fs::rename(work, done, ec);
  // A failed rename is no error if another process has put a complete folder there in the
  // meantime.
  if (ec && !fs::exists(done / "COMPLETE")) throw fs::filesystem_error("cache", work, done, ec);
  // Does nothing after a successful rename, as the work folder has moved; after a lost race it
  // removes the spare copy.
  fs::remove_all(work, ec);
  return done;
}

}  // namespace zatrax::sample
