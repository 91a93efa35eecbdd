/*
 * Gives the entry tests a common starting point: a program folder whose reference books are filled
 * before each test, plus builders for table rows and for scripted user steps. A test usually fills
 * FACT.DB or LIMIT.DB with row(), queues steps such as go(), edit() and close() through answer(),
 * runs the entry, and then reads the tables and the recorded calls. The books refer to one another
 * by code, and tests pick entries by their position in the lists, so changing a book or its order
 * changes what those answers mean.
 */
#pragma once
// Reference books of a small institution group and helpers for entry runs.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cp866.h"
#include "support/program_folder.h"

namespace zatrax::test {

using json = nlohmann::ordered_json;

/// UTF-8 text padded with blanks to `width` characters (CP866 bytes).
inline std::string padU(const std::string& utf8, std::size_t width) {
  // Padding is done on the CP866 form, where a character is one byte. In UTF-8 a Cyrillic letter
  // takes two bytes, so the count would come out short. "Школа №1" has 8 characters and gets 7
  // blanks at width 15.
  return platform::fromCp866(platform::padRight(platform::toCp866(utf8), width));
}

/// UTF-8 text upper-cased as the panel shows it.
inline std::string upperU(const std::string& utf8) {
  return platform::fromCp866(platform::MUPPER(platform::toCp866(utf8)));
}

// Shared by the RAZDEL.DB book and by row(), so a row built here is found in the book unless a
// test changes one of them.
inline const std::string kRazdel = "07024219900001225";

class EntryTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, since filling the books relies on what the base class provides.
    ProgramFolderTest::SetUp();
    fillBooks();
  }

  // Sub-articles 211 and 212 belong to article 210 and 221 to 220, while 290 has none. Expenses 1
  // and 2 hang on 211, and 10 hangs on 221.
  void fillBooks() {
    fill("UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа №1"}}, {{"NOM", "2"}, {"UCH", "Детский сад №5"}}});
    fill("SCET.DB", {{{"NUMBER", "1"}, {"NAME", "Бюджет города"}, {"KODVID", "1"}},
                     {{"NUMBER", "2"}, {"NAME", "Платные услуги"}, {"KODVID", "2"}}});
    fill("MO.DB", {{{"MO", "МО-1"}}, {{"MO", "МО-2"}}});
    fill("RAZDEL.DB", {{{"KOD", kRazdel}, {"NAME", "Общее образование"}}});
    fill("KOD.DB", {{{"KOD", "210"}, {"NAME", "Оплата труда и начисления"}},
                    {{"KOD", "220"}, {"NAME", "Оплата работ, услуг"}},
                    {{"KOD", "290"}, {"NAME", "Прочие расходы"}}});
    fill("PODKOD.DB", {{{"PODKOD", "211"}, {"NAME", "Заработная плата"}, {"KOD", "210"}},
                       {{"PODKOD", "212"}, {"NAME", "Прочие выплаты"}, {"KOD", "210"}},
                       {{"PODKOD", "221"}, {"NAME", "Услуги связи"}, {"KOD", "220"}}});
    fill("STAT.DB", {{{"STATN", "1"}, {"NAME", "Зарплата педагогов"}, {"PODKOD", "211"}, {"GRUP", "0"}},
                     {{"STATN", "2"}, {"NAME", "Зарплата прочего персонала"}, {"PODKOD", "211"}, {"GRUP", "0"}},
                     {{"STATN", "10"}, {"NAME", "Телефон"}, {"PODKOD", "221"}, {"GRUP", "0"}}});
  }

  /// A complete FACT.DB / LIMIT.DB row.
  static Row row(int year, int month, int bill, int org, const std::string& mo, const std::string& kod,
                 const std::string& podkod, int statn, const std::string& summa) {
    // Values are handed over as text, so a zero becomes "0" and not an empty field. SUMMA1 and
    // SUMMA2 of LIMIT.DB are not set here; a test that needs them adds them to the returned row.
    return {{"YEAR", std::to_string(year)}, {"MONTH", std::to_string(month)}, {"BILL", std::to_string(bill)},
            {"ORG", std::to_string(org)},   {"MO", mo},                       {"RAZDEL", kRazdel},
            {"KOD", kod},                   {"PODKOD", podkod},               {"STATN", std::to_string(statn)},
            {"SUMMA", summa}};
  }

  // For a column with a chooser, the next queued step has to be the chooser's answer, as in
  // edit("BILL") followed by {"SMENU", 2}.
  static json edit(const std::string& field) { return {{"browse", "edit"}, {"field", field}}; }
  static json set(const std::string& field, const std::string& value) {
    return {{"browse", "set"}, {"field", field}, {"value", value}};
  }
  static json go(int row) { return {{"browse", "goto"}, {"row", row}}; }
  static json panel() { return {{"browse", "panel"}}; }
  static json close() { return {{"browse", "close"}}; }

  /// The calls with this name made since the transcript was last cleared.
  json lastCall(const std::string& name) const {
    auto c = calls(name);
    // Without such a call the result is a null value, and reading a key from it with at() throws,
    // so the test fails instead of passing unnoticed.
    return c.empty() ? json() : c.back();
  }
  /// The texts of every recorded panel step, in order.
  std::vector<std::string> panels() const {
    std::vector<std::string> out;
    // Other browse steps are skipped by their action. A panel step with an empty text is kept, so
    // "shown but empty" differs from "not shown".
    for (const auto& c : calls("browse"))
      if (c.value("action", "") == "panel") out.push_back(c.at("text").get<std::string>());
    return out;
  }
};

}  // namespace zatrax::test
