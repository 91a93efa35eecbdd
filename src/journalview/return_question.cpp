#include "journalview/return_question.h"

#include "journalview/entry_text.h"
#include "ui/clock.h"

using namespace zatrax::platform;

namespace zatrax::journalview {
namespace {

// The key of one record image, read as keyText reads an entry's.
Text imageKey(const std::string& image, const Layout& layout) {
  journal::Entry one;
  one.action = journal::letter(journal::Action::Added);
  one.after = image;
  return trim(keyText(one, layout));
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
  return {ru("Запись возвращена: ") + tableWords(e.table) + ".",
          e.before.empty() ? ru("Запись удалена: ") + imageKey(e.after, layout)
                           : ru("Теперь: ") + imageKey(e.before, layout)};
}

}  // namespace zatrax::journalview
