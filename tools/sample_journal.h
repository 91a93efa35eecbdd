#pragma once
// A few entries of the change journal for the sample folder, so that "Журнал изменений"
// has something to show: changes of records the folder really holds.
#include <chrono>
#include <filesystem>

namespace zatrax::sample {

/// Writes IZMEN.DB in `db` after its tables are written: an amount corrected, a record
/// added, an institution renamed, a few days before `today`.
void writeSampleJournal(const std::filesystem::path& db, std::chrono::year_month_day today);

}  // namespace zatrax::sample
