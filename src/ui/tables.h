#pragma once
// The library's table calls: opening with the user told of a failure, display lists,
// work-file names, month names.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "ui/context.h"

namespace zatrax::ui {

/// Opens a table exclusively in a new work area (made current). On failure the user
/// is told why in an error box, and the result is false.
bool USEEXCLUS(Context& ctx, const std::filesystem::path& path);
/// The same, shared.
bool USESHARED(Context& ctx, const std::filesystem::path& path);

/// Builds an entry from a record (the expression of READDBF).
using EntryFn = std::function<Text(const platform::RecordView&, const platform::Table&)>;
using ConditionFn = std::function<bool(const platform::RecordView&, const platform::Table&)>;

/// The entry of every record (passing `condition`, when given) in record order; no
/// table is left open. A table that cannot be read gives an error box and an empty list.
Lines READDBF(Context& ctx, const std::filesystem::path& path, const EntryFn& entry,
              const ConditionFn& condition = {});

/// Helpers for READDBF entries: a field's stored text, a number right-aligned in width.
Text fieldText(const platform::RecordView& r, const platform::Table& t, std::string_view field);
Text fieldNumber(const platform::RecordView& r, const platform::Table& t, std::string_view field, int width);

/// A fresh work-file name in PATHTMP (the name only): a text file for RFILE(1)
/// (textFile true), a table otherwise. Random, so two workstations sharing TEMP do
/// not collide; a name already present is never returned. The file is created empty
/// and held in use until removeFile deletes it.
std::string RFILE(Context& ctx, bool textFile);

/// Before a copy is made of the data folder's files: on a database server every working
/// copy is brought to what the server holds now, from one snapshot (a folder's own tables
/// need nothing). False, the user told why, when that failed.
bool tablesAsStored(Context& ctx);

/// Russian month name, 1..12 ("Январь"); empty for other numbers.
Text SMONTH(int month);

/// Deletes a file if it exists and drops its work-file hold; never throws.
void removeFile(const std::filesystem::path& path);

}  // namespace zatrax::ui
