#pragma once
// The records of FACT.DB and LIMIT.DB: two years of an education department's
// expenses and plans, every code taken from the classification.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/cp866.h"
#include "platform/money.h"

namespace zatrax::sample {

struct ExpenseRecord {
  int year = 0;
  int month = 0;
  int bill = 0;
  int org = 0;
  platform::Text mo;
  platform::Text razdel;
  platform::Text kod;
  platform::Text podkod;
  int statn = 0;
  platform::Money summa;   ///< FACT: the expenditure; LIMIT: appropriations (ЛБО)
  platform::Money summa2;  ///< LIMIT: approved by the estimate
  platform::Money summa1;  ///< LIMIT: cash expenditures
};

struct Ledger {
  std::vector<ExpenseRecord> fact;
  std::vector<ExpenseRecord> limit;
};

/// The expenses and plans of the year before `today` (every month, with a few closing
/// entries in December) and of today's year up to today's month, sorted on the eight
/// keys of the entry run. LIMIT's cash expenditures equal the month's actual ones.
Ledger sampleLedger(std::uint64_t seed, std::chrono::year_month_day today);

/// Stable sort on YEAR, MONTH, BILL, ORG, MO, KOD, PODKOD, STATN: numbers by value,
/// texts byte by byte at their field width.
void sortOnEntryKeys(std::vector<ExpenseRecord>& records);

/// Writes the records into an existing FACT.DB or LIMIT.DB (its layout kept), replacing it.
void writeFact(const std::filesystem::path& table, const std::vector<ExpenseRecord>& records);
void writeLimit(const std::filesystem::path& table, const std::vector<ExpenseRecord>& records);

/// Writes `count` records into FACT.DB and LIMIT.DB of `pathDb` in the order an
/// accountant enters them: month after month over the two years starting with
/// `firstYear`, records of one month in no particular order (as before the sort of
/// an entry run). December of the first year carries some closing entries.
void writeLargeTables(const std::filesystem::path& pathDb, std::uint32_t count, std::uint64_t seed, int firstYear);

}  // namespace zatrax::sample
