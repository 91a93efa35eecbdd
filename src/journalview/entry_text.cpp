#include "journalview/entry_text.h"

#include <map>

#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "store/catalogue.h"
#include "ui/clock.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::journalview {
namespace {

Text cut(const Text& t, std::size_t width) { return padRight(t.substr(0, width), width); }

bool isExpenseTable(const Layout& l) {
  for (const auto& f : l)
    if (f.name == "YEAR") return true;
  return false;
}

}  // namespace

Text actionWords(char action) {
  using journal::Action;
  switch (static_cast<Action>(action)) {
    case Action::Added: return ru("Добавлена");
    case Action::Changed: return ru("Изменена");
    case Action::Deleted: return ru("Удалена");
    case Action::IntoArchive: return ru("В архив");
    case Action::FromArchive: return ru("Из архива");
    case Action::Restored: return ru("Восстановл.");
    case Action::Returned: return ru("Возврат");
    case Action::NewJournal: return ru("Новый журнал");
  }
  return Text(1, action);
}

Text tableWords(const std::string& table) {
  static const std::map<std::string, const char*> words = {
      {"FACT.DB", "Фактические расходы"}, {"LIMIT.DB", "Смета"},
      {"AFACT.DB", "Архив факт. расходов"}, {"ALIMIT.DB", "Архив сметы"},
      {"UCH.DB", "Учреждения"},           {"SCET.DB", "Источники финанс."},
      {"MO.DB", "Журналы операций"},      {"RAZDEL.DB", "КБК"},
      {"KOD.DB", "Статьи"},               {"PODKOD.DB", "Подстатьи"},
      {"STAT.DB", "Расходы учреждения"},  {"GRUP.DB", "Группы расходов"},
      {"VEDOMOST.DB", "Настройка ведомостей"}};
  if (table.empty()) return ru("Все данные");
  auto it = words.find(upperAscii(table));
  return it == words.end() ? Text(table) : ru(it->second);
}

Text fieldWords(const std::string& table, const std::string& field) {
  const std::string t = upperAscii(table);
  const bool limit = t == "LIMIT.DB" || t == "ALIMIT.DB";
  const bool expense = limit || t == "FACT.DB" || t == "AFACT.DB";
  // As the entry window's and the books' column headings say them.
  static const std::map<std::string, const char*> ofExpenses = {
      {"YEAR", "Год"},        {"MONTH", "Месяц"},         {"BILL", "Источник финансирования"},
      {"ORG", "Учреждение"},  {"MO", "Журнал операций"},  {"RAZDEL", "КБК"},
      {"KOD", "Статья"},      {"PODKOD", "Подстатья"},    {"STATN", "Расход учреждения"},
      {"SUMMA", "Сумма"}};
  static const std::map<std::string, const char*> ofLimits = {
      {"SUMMA2", "Утверждено по смете"}, {"SUMMA", "Ассигнования (ЛБО)"}, {"SUMMA1", "Кассовые расходы"}};
  static const std::map<std::string, const char*> ofBooks = {
      {"NOM", "Номер"},   {"NUMBER", "Номер"},  {"NAME", "Наименование"}, {"UCH", "Наименование"},
      {"KODVID", "Код вида деятельности"},    {"MO", "Журнал операций"},  {"PODKOD", "Подстатья"},
      {"GRUP", "Группа"}, {"STATN", "Расход учреждения"}};
  if (limit)
    if (auto it = ofLimits.find(field); it != ofLimits.end()) return ru(it->second);
  if (expense)
    if (auto it = ofExpenses.find(field); it != ofExpenses.end()) return ru(it->second);
  if (!expense) {
    if (field == "KOD") return t == "RAZDEL.DB" ? ru("Код") : ru("Статья");
    if (auto it = ofBooks.find(field); it != ofBooks.end()) return ru(it->second);
  }
  return field;
}

Layout imageLayout(const fs::path& pathDb, const std::string& table) {
  Layout l;
  if (table.empty()) return l;
  try {
    l = Table::readLayout(resolveFile(pathDb / table));
  } catch (const std::exception&) {
    try {
      l = store::layoutOf(table);
    } catch (const std::exception&) {
      return {};
    }
  }
  int offset = 0;
  for (auto& f : l) {
    f.offset = offset;
    offset += f.length;
  }
  return l;
}

Text fieldValue(const std::string& image, const FieldDef& f) {
  const auto from = static_cast<std::size_t>(f.offset);
  if (from >= image.size()) return Text();
  Text v = trim(image.substr(from, static_cast<std::size_t>(f.length)));
  if (f.type == 'D' && v.size() == 8) v = v.substr(6, 2) + "." + v.substr(4, 2) + "." + v.substr(0, 4);
  return v;
}

Text keyText(const journal::Entry& e, const Layout& layout) {
  using journal::Action;
  using journal::is;
  const std::string& image = is(e.action, Action::Deleted) || e.after.empty() ? e.before : e.after;
  const bool ofTheWholeTable =
      is(e.action, Action::IntoArchive) || is(e.action, Action::FromArchive) || is(e.action, Action::Restored);
  if (ofTheWholeTable || layout.empty() || image.empty()) return e.note;
  Text key;
  auto add = [&](const Text& t) { key += (key.empty() ? "" : " ") + t; };
  if (isExpenseTable(layout)) {
    // As the entry window's columns run: the period, then the codes, then the amounts.
    Text year, month;
    for (const auto& f : layout) {
      if (f.name == "YEAR") year = fieldValue(image, f);
      else if (f.name == "MONTH") month = fieldValue(image, f);
    }
    add(year + "/" + (month.size() < 2 ? "0" + month : month));
    for (const auto& f : layout)
      if (f.name != "YEAR" && f.name != "MONTH") {
        const Text v = fieldValue(image, f);
        add(v.empty() ? Text("-") : v);
      }
    return key;
  }
  // A book: its code and its name.
  for (std::size_t i = 0; i < layout.size() && i < 2; ++i) add(fieldValue(image, layout[i]));
  for (std::size_t i = 2; i < layout.size(); ++i)
    if (layout[i].name == "NAME" || layout[i].name == "UCH") add(fieldValue(image, layout[i]));
  return key;
}

Text listHeader() {
  return ru("Дата       Время    Пользователь     Раб. место Действие    Таблица              Запись");
}

Text rowText(const journal::Entry& e, const Text& key) {
  return cut(e.date.ok() ? ui::formatDate(e.date) : Text(), 10) + " " + cut(e.time, 8) + " " + cut(e.user, 16) + " " +
         cut(e.host, 10) + " " + cut(actionWords(e.action), 11) + " " + cut(tableWords(e.table), 20) + " " + key;
}

ui::Lines detailLines(const journal::Entry& e, const Layout& layout) {
  ui::Lines out;
  out.push_back(ru("Запись журнала ") + std::to_string(e.recNo) + ": " + (e.date.ok() ? ui::formatDate(e.date) : Text()) +
                " " + e.time);
  out.push_back(ru("Кто: ") + e.user + " (" + e.host + ")" + ru(", действие программы ") + e.routine);
  out.push_back(actionWords(e.action) + ": " + tableWords(e.table) + (e.table.empty() ? "" : " (" + e.table + ")"));
  if (!e.note.empty()) out.push_back(e.note);
  if (layout.empty() || (e.before.empty() && e.after.empty())) return out;
  const bool both = !e.before.empty() && !e.after.empty();
  out.push_back(Text());
  out.push_back(both ? ru("Поля записи (* - изменено: было -> стало):") : ru("Поля записи:"));
  for (const auto& f : layout) {
    const Text was = e.before.empty() ? Text() : fieldValue(e.before, f);
    const Text is = e.after.empty() ? Text() : fieldValue(e.after, f);
    if (both && was != is) out.push_back("* " + f.name + ": " + was + " -> " + is);
    else out.push_back("  " + f.name + ": " + (e.after.empty() ? was : is));
  }
  return out;
}

}  // namespace zatrax::journalview
