/*
 * Words a return, which runs an entry backwards: its image after is the record now, its image
 * before is the record to come. An empty image stands for no record, so returning an addition
 * deletes. The question and the later message print whole records through the same imageKey, so
 * they read alike.
 */
#include "journalview/return_question.h"

#include "journalview/entry_text.h"
#include "ui/clock.h"

using namespace zatrax::platform;

namespace zatrax::journalview {
namespace {

// One record image on one line: its values in field order, "-" for a blank code, the
// period as "2024/01"; the question shows two of them one under the other.
Text imageKey(const std::string& image, const Layout& layout) {
  Text key, year, month;
  auto add = [&](const Text& t) { key += (key.empty() ? "" : " ") + t; };
  // The period is picked out in a pass of its own, so it leads the line wherever the layout keeps
  // it.
  for (const auto& f : layout) {
    if (f.name == "YEAR") year = fieldValue(image, f);
    else if (f.name == "MONTH") month = fieldValue(image, f);
  }
  // Year 2024 and month 3 give "2024/03"; without a year the month is left out too.
  if (!year.empty()) add(year + "/" + (month.size() < 2 ? "0" + month : month));
  for (const auto& f : layout)
    if (f.name != "YEAR" && f.name != "MONTH") {
      const Text v = fieldValue(image, f);
      add(v.empty() ? Text("-") : v);
    }
  return key;
}

}  // namespace

ui::Lines returnQuestion(const journal::Entry& e, const Layout& layout) {
  ui::Lines out;
  out.push_back(ru("Запись журнала ") + std::to_string(e.recNo) + ru(" от ") +
                (e.date.ok() ? ui::formatDate(e.date) : Text()) + " " + e.time + " (" + actionWords(e.action) +
                "), " + ru("таблица \"") + tableWords(e.table) + "\".");
  out.push_back(Text());
  out.push_back(e.after.empty() ? ru("Сейчас: записи нет в таблице.") : ru("Сейчас: ") + imageKey(e.after, layout));
  out.push_back(e.before.empty() ? ru("Станет: запись будет удалена.") : ru("Станет: ") + imageKey(e.before, layout));
  // Field lines need both images, so an addition or a deletion has none.
  if (!e.before.empty() && !e.after.empty())
    for (const auto& f : layout) {
      const Text now = fieldValue(e.after, f), was = fieldValue(e.before, f);
      if (now != was) out.push_back("  " + fieldWords(e.table, f.name) + ": " + now + " -> " + was);
    }
  out.push_back(Text());
  out.push_back(ru("Вернуть запись?"));
  return out;
}

ui::Lines returnedLines(const journal::Entry& e, const Layout& layout) {
  // With no image before, the deleted record can be named just from the image after.
  return {ru("Запись возвращена: ") + tableWords(e.table) + ".",
          e.before.empty() ? ru("Запись удалена: ") + imageKey(e.after, layout)
                           : ru("Теперь: ") + imageKey(e.before, layout)};
}

}  // namespace zatrax::journalview
