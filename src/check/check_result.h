#pragma once
// What one data check found: the tables it read and every record with a problem.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "check/problem.h"
#include "platform/cp866.h"

namespace zatrax::check {

enum class CheckedTable { Fact, Limit };

/// "FACT.DB" or "LIMIT.DB".
const char* tableName(CheckedTable t);
/// The entry run's mode for the table: 1 for FACT.DB, 2 for LIMIT.DB.
int entryMode(CheckedTable t);

/// A record with at least one problem, its codes as stored.
struct FoundRecord {
  CheckedTable table = CheckedTable::Fact;
  std::uint32_t recno = 0;
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t bill = 0;
  std::int64_t org = 0;
  platform::Text mo;
  platform::Text razdel;
  platform::Text kod;
  platform::Text podkod;
  std::int64_t statn = 0;
  ProblemSet problems;
};

struct CheckResult {
  std::uint32_t factRecords = 0;   ///< records read from FACT.DB
  std::uint32_t limitRecords = 0;  ///< records read from LIMIT.DB
  bool kbkChecked = false;         ///< RAZDEL.DB held codes
  bool groupsChecked = false;      ///< GRUP.DB held groups
  /// A number two records of a book share, where the number is a position records and
  /// reports rely on: one line per number ("ПОВТОРЯЕТСЯ НОМЕР 3 В СПРАВОЧНИКЕ ...").
  std::vector<platform::Text> bookDuplicates;
  /// FACT.DB's records first, each table in record order.
  std::vector<FoundRecord> found;
  /// Records with each kind of problem, by the kind's position in allProblems().
  std::array<std::size_t, kProblemKinds> perKind{};
};

}  // namespace zatrax::check
