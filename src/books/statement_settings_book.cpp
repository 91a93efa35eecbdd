#include <array>
#include <optional>
#include <string>
#include <vector>

#include "books/book_frame.h"
#include "books/books.h"

using namespace zatrax::platform;

namespace zatrax::books {
namespace {

struct SettingField {
  const char* label;
  const char* field;
};

// The statement reads the record by position: this is the field order of the table.
constexpr std::array<SettingField, 11> kFields{{{"Раздел и подраздел", "NAME1"},
                                                 {"Код по ФКР", "KODNAME1"},
                                                 {"Министерство, ведомство", "NAME2"},
                                                 {"Код по ППП", "KODNAME2"},
                                                 {"Целевая статья", "NAME3"},
                                                 {"Код по КЦСР", "KODNAME3"},
                                                 {"Вид расходов", "NAME4"},
                                                 {"Код по КВР", "KODNAME4"},
                                                 {"Код по ОКУД", "KOD1"},
                                                 {"Код по ОКПО", "KOD2"},
                                                 {"Код по ОКЕИ", "KOD3"}}};

// The message for the first value longer than its field, or nothing when all fit.
std::optional<Text> tooLong(const Table& t, const std::vector<Text>& values) {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    int width = t.layout()[static_cast<std::size_t>(t.fieldOrThrow(kFields[i].field))].length;
    if (trimRight(values[i]).size() > static_cast<std::size_t>(width))
      return ru("Значение \"") + ru(kFields[i].label) + ru("\" длиннее ") + std::to_string(width) +
             ru(" знаков!");
  }
  return std::nullopt;
}

}  // namespace

void S__VEDOM(ui::Context& ctx) {
  TablesClosedOnExit closed(ctx);
  Table* t = openBookTable(ctx, "Vedomost.DB",
                           {"NAME1", "KODNAME1", "NAME2", "KODNAME2", "NAME3", "KODNAME3", "NAME4", "KODNAME4",
                            "KOD1", "KOD2", "KOD3"});
  if (!t) return;
  if (t->recCount() == 0) t->appendBlank();
  t->goTop();

  std::vector<ui::FormField> form;
  for (const auto& f : kFields) form.push_back({ru(f.label), trimRight(t->str(f.field)), Text()});

  for (;;) {
    auto edited = ctx.ui.XGET(ru("Настройка ведомостей"), Text(), form);
    if (!edited) {
      // Only the first record is used; a cancel also drops any others.
      for (std::uint32_t rec = 2; rec <= t->recCount(); ++rec) {
        t->goTo(rec);
        t->deleteRecord();
      }
      t->pack();
      return;
    }
    edited->resize(kFields.size());
    // Nothing is written unless every value fits: show the form again with what was typed.
    if (auto message = tooLong(*t, *edited)) {
      ctx.ui.ERRORBOX({*message});
      for (std::size_t i = 0; i < kFields.size(); ++i) form[i].value = (*edited)[i];
      continue;
    }
    // The whole form in one write: one change in the journal, and never half a form.
    t->goTop();
    std::string image(t->record().data() + 1, t->recordLength() - 1);
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      const FieldDef& d = t->layout()[static_cast<std::size_t>(t->fieldOrThrow(kFields[i].field))];
      image.replace(static_cast<std::size_t>(d.offset), static_cast<std::size_t>(d.length),
                    padRight(trimRight((*edited)[i]), static_cast<std::size_t>(d.length)));
    }
    t->setRecord(image);
    return;
  }
}

}  // namespace zatrax::books
