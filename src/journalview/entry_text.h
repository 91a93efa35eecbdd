#pragma once
// An entry of the change journal as the user reads it: its row in the list, the record's
// key, and the whole entry field by field.
#include <filesystem>
#include <string>

#include "journal/journal_table.h"
#include "journalview/book_names.h"
#include "platform/cp866.h"
#include "platform/dbf_field.h"
#include "ui/library.h"

namespace zatrax::journalview {

using platform::Text;

/// "Изменена", "Удалена", ... for an action.
Text actionWords(char action);
/// "Фактические расходы", "Учреждения", ... for a table; the file name for another.
Text tableWords(const std::string& table);
/// A field of `table` in the words of the program's windows ("Год", "Учреждение",
/// "Ассигнования (ЛБО)"); its name for a field no window names.
Text fieldWords(const std::string& table, const std::string& field);
/// The layout a record image of `table` is read with: the table's own in `pathDb`, or
/// the program's when the table cannot be read. Empty when neither knows it.
platform::Layout imageLayout(const std::filesystem::path& pathDb, const std::string& table);
/// A field's value in an image as stored (trimmed; a date as DD.MM.YYYY).
Text fieldValue(const std::string& image, const platform::FieldDef& f);
/// A field's value as the windows show it: an amount "120 000,00", a code with its name
/// from the books ("3 СОШ № 2").
Text shownValue(const std::string& table, const std::string& image, const platform::FieldDef& f,
                const platform::Layout& layout, BookNames& names);

/// The record's key under the list's columns: period, source, institution, journal, КБК,
/// article, sub-article, expense and amount, each in its column (a book's code in the
/// column of that code), then what changed ("Сумма: 20,00 -> 25,50") or, for an added
/// or deleted record, its other fields; the note for moves, restores and returns.
Text keyText(const journal::Entry& e, const platform::Layout& layout, BookNames& names);

/// The list's heading and an entry's row under it.
Text listHeader();
Text rowText(const journal::Entry& e, const Text& key);
/// The entry in full: who, when, what the program was doing (its menu text,
/// `routineWords`), and every field before and after in the windows' words ("*" marks
/// a changed one).
ui::Lines detailLines(const journal::Entry& e, const platform::Layout& layout, BookNames& names,
                      const Text& routineWords);
/// A field in the words of its window and its value shown: "Учреждение: 3 СОШ № 2".
Text fieldLine(const journal::Entry& e, const platform::FieldDef& f, const platform::Layout& layout,
               BookNames& names);

}  // namespace zatrax::journalview
