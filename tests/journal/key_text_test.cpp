// The key of a journal entry as the list shows it and the filter by a text reads it,
// for each kind of entry and table: the text is compared with the one kept here.
#include <gtest/gtest.h>

#include <string>

#include "entry/entry_fixture.h"
#include "journal/journal_table.h"
#include "journalview/entry_text.h"
#include "platform/dbf_table.h"

namespace zatrax::test {
namespace {

// Checks the text key of a journal entry against expected strings, one parameterized run for each
// case. A case names a table, an action and up to two record numbers; the fixture reads those
// records from the test tables as raw images and the test puts them into an entry. The entry then
// passes through keyText together with the table's layout and the name lists of the same database
// folder. Notes go in and keys come out in CP866, so both are converted at the border and compared
// as UTF-8.
struct KeyCase {
  const char* name;
  const char* table;
  char action;
  int before, after;  // records of the table (1-based) as the images; 0: none
  const char* note;
  const char* key;  // UTF-8
};

class KeyTextTest : public EntryTest, public ::testing::WithParamInterface<KeyCase> {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    // The order of the rows matters, since cases refer to them by number from 1. Row 3 has a
    // negative amount, and row 4 has just a year and an amount, so that its key shows how empty
    // fields are laid out.
    fill("FACT.DB", {row(2024, 1, 1, 1, "МО-1", "210", "211", 1, "10.00"), row(2024, 1, 1, 2, "МО-1", "210", "211", 2, "1234567.50"),
                     row(2024, 12, 2, 1, "МО-2", "220", "221", 10, "-30.00"), {{"YEAR", "2024"}, {"SUMMA", "5"}}});
    // The two records differ in SUMMA1 alone, 50.00 against 75.25, so limit_changed must list a
    // single difference.
    fill("LIMIT.DB", {{{"YEAR", "2024"}, {"MONTH", "3"}, {"BILL", "1"}, {"ORG", "2"}, {"KOD", "210"}, {"PODKOD", "211"},
                       {"STATN", "1"}, {"SUMMA", "100.00"}, {"SUMMA1", "50.00"}, {"SUMMA2", "0"}},
                      {{"YEAR", "2024"}, {"MONTH", "3"}, {"BILL", "1"}, {"ORG", "2"}, {"KOD", "210"}, {"PODKOD", "211"},
                       {"STATN", "1"}, {"SUMMA", "100.00"}, {"SUMMA1", "75.25"}, {"SUMMA2", "0"}}});
  }
  // Record number 0 gives an empty image, which stands for the missing side of an addition or a
  // deletion.
  std::string image(const std::string& table, int recNo) {
    if (recNo == 0) return {};
    auto t = platform::Table::open(db(table), platform::OpenMode::Shared);
    t->goTo(static_cast<std::uint32_t>(recNo));
    // The first byte is the deletion flag and is no part of an image. The explicit length copies
    // the field bytes whole, so the result outlives the table closed on return.
    return std::string(t->record().data() + 1, t->recordLength() - 1);
  }
};

TEST_P(KeyTextTest, IsTheListsKey) {
  const KeyCase& c = GetParam();
  journal::Entry e;
  // The entry's own date differs from the period of the records: the case fact_changed expects
  // 2024/01, which comes from the image.
  e.date = std::chrono::year(2024) / 12 / 20;
  e.action = c.action;
  e.table = c.table;
  e.before = image(c.table, c.before);
  e.after = image(c.table, c.after);
  e.note = platform::toCp866(c.note);
  journalview::BookNames names(ctx->pathDb());
  // The layout is also asked for XYZ.DB and for an empty table name; these cases expect the note
  // alone after the blank columns.
  const std::string got = platform::fromCp866(journalview::keyText(e, journalview::imageLayout(ctx->pathDb(), c.table), names));
  EXPECT_EQ(got, c.key);
}

// The blanks in the keys are significant, as they hold the columns in place. Columns come from the
// after image, or from the before image of a deletion: fact_changed goes from row 1 to row 2 and
// shows number 2 and 1 234 567,50. Differing fields follow as "old -> new", parted by semicolons;
// with equal images, as in fact_unchanged, nothing follows.
const KeyCase kCases[] = {
    {"fact_changed", "FACT.DB", '=', 1, 2, "", "2024/01   1   2 МО-1       07024219900001225 210 211        2   1 234 567,50 Учреждение: 1 Школа №1 -> 2 Детский сад №5; Расход учреждения: 1 Зарплата педагогов -> 2 Зарплата прочего персонала; Сумма: 10,00 -> 1 234 567,50"},
    {"fact_deleted", "FACT.DB", '-', 3, 0, "", "2024/12   2   1 МО-2       07024219900001225 220 221       10         -30,00 "},
    {"fact_added", "FACT.DB", '+', 0, 3, "", "2024/12   2   1 МО-2       07024219900001225 220 221       10         -30,00 "},
    {"fact_added_incomplete", "FACT.DB", '+', 0, 4, "", "2024/0                                                                  5,00 "},
    {"fact_unchanged", "FACT.DB", '=', 2, 2, "", "2024/01   1   2 МО-1       07024219900001225 210 211        2   1 234 567,50 "},
    {"fact_into_archive", "FACT.DB", '>', 0, 0, "Январь 2024: 3 записи", "                                                                             Январь 2024: 3 записи"},
    {"limit_changed", "LIMIT.DB", '=', 1, 2, "", "2024/03   1   2                              210 211        1                Кассовые расходы: 50,00 -> 75,25"},
    {"limit_deleted", "LIMIT.DB", '-', 1, 0, "", "2024/03   1   2                              210 211        1                Утверждено по смете: 0,00; Ассигнования (ЛБО): 100,00; Кассовые расходы: 50,00"},
    {"uch_changed", "UCH.DB", '=', 1, 2, "", "              2                                                              Номер: 1 -> 2; Наименование: Школа №1 -> Детский сад №5"},
    {"podkod_added", "PODKOD.DB", '+', 0, 3, "", "                                             220 221                         Наименование: Услуги связи"},
    {"stat_deleted", "STAT.DB", '-', 3, 0, "", "                                                 221       10                Наименование: Телефон; Группа: 0"},
    {"razdel_added", "RAZDEL.DB", '+', 0, 1, "", "                           07024219900001225                                 Наименование: Общее образование"},
    {"unknown_table", "XYZ.DB", '=', 0, 0, "заметка", "                                                                             заметка"},
    {"whole_journal", "", 'N', 0, 0, "Прежний журнал: IZMEN_20241220.DB", "                                                                             Прежний журнал: IZMEN_20241220.DB"},
};

// The case name becomes part of the test's name, so it must be unique and made of Latin letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, KeyTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zatrax::test
