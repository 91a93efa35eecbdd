#include "ui/browse_rules.h"

#include "platform/file_names.h"

using namespace zatrax::platform;

namespace zatrax::ui {

const BrowseColumn* findColumn(const BrowseSpec& spec, const std::string& field) {
  std::string up = upperAscii(field);
  for (const auto& c : spec.columns)
    if (upperAscii(c.field) == up) return &c;
  return nullptr;
}

std::optional<Text> typeIntoCell(Table& table, const BrowseSpec& spec, const std::string& field,
                                 const Text& typed) {
  if (spec.readOnly) return ru("Изменение данных в режиме просмотра невозможно!");
  const BrowseColumn* col = findColumn(spec, field);
  int f = table.field(field);
  if (!col || f < 0) return ru("Нет такой колонки: ") + upperAscii(field) + "!";
  if (col->edit || !col->directEdit) return ru("Значение этой колонки выбирается из списка (Enter)!");
  if (table.eof()) return ru("Нет текущей записи!");
  try {
    table.assignTyped(f, typed);
  } catch (const DbfError& e) {
    return Text(e.what());
  }
  return std::nullopt;
}

bool libraryDeleteRow(Library& lib, Browse& browse) {
  Table& t = browse.table();
  if (t.eof() || t.recCount() == 0) return browse.hasRecords();
  int answer = lib.ALERTBOX(ru("Удаление записи"), {ru("Подтвердите удаление записи")},
                            {ru("Не удалять запись"), ru("Удалить запись")});
  if (answer == 2) {
    std::uint32_t rec = t.recNo();
    t.deleteRecord();
    t.pack();
    t.goTo(rec > 1 ? rec - 1 : 1);
    if (t.eof()) t.goTop();
  }
  browse.refreshAll();
  return browse.hasRecords();
}

}  // namespace zatrax::ui
