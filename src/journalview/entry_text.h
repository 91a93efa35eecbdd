#pragma once
// An entry of the change journal as the user reads it: its row in the list, the record's
// key, and the whole entry field by field.
#include <filesystem>
#include <string>

#include "journal/journal_table.h"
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
/// A field's value in an image as the user reads it (trimmed).
Text fieldValue(const std::string& image, const platform::FieldDef& f);
/// The record's key: year, month, source, institution, journal, КБК, article,
/// sub-article, expense and amounts; for a book its code and name; the note for moves,
/// restores and returns.
Text keyText(const journal::Entry& e, const platform::Layout& layout);

/// The list's heading and an entry's row under it.
Text listHeader();
Text rowText(const journal::Entry& e, const Text& key);
/// The entry in full: who, when, what, and every field before and after ("*" marks a
/// changed one).
ui::Lines detailLines(const journal::Entry& e, const platform::Layout& layout);

}  // namespace zatrax::journalview
