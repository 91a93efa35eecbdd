#pragma once
// Who holds a table that could not be opened: the refusal keeps its message and adds a
// line per running copy holding the table ("Таблицу FACT.DB держит: ..."), or says that
// another program holds it.
#include <filesystem>

#include "platform/dbf_error.h"
#include "ui/context.h"

namespace zatrax::ui {

/// The lines naming the holders of `table`, one a copy; "держит другая программа" when
/// no running copy of this program holds it.
Lines holderLines(Context& ctx, const std::filesystem::path& table);

/// The message of a refused table: `e`'s text and, when another holds the table, its
/// holders' lines.
Lines refusalLines(Context& ctx, const platform::DbfError& e);

/// ERRORBOX of refusalLines.
void tellRefusal(Context& ctx, const platform::DbfError& e);

/// `Иванова Н. П. (BUH-2), "Ввод фактических расходов", с 10:42` for a copy; the date
/// is said when it is not today's.
Text copyLine(const presence::Announcement& a, const std::string& since, std::chrono::year_month_day today);

}  // namespace zatrax::ui
