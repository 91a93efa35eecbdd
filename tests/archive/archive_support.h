#pragma once
// Fixture data and record comparison shared by the archive tests.
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_folder.h"

namespace zatrax::test {

/// Every live record of a table as its stored bytes (deletion flag included), sorted so
/// that two tables compare record by record, order aside. Fails the test when the
/// table still holds records marked for deletion.
std::vector<std::string> recordBytes(const std::filesystem::path& table);

/// The records of a byte list whose YEAR and MONTH (read through `table`'s layout) match.
std::vector<std::string> recordsOf(const std::filesystem::path& table, const std::vector<std::string>& records,
                                   int year, int month, bool inPeriod = true);

/// Sorted concatenation of two record lists.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b);

/// Actual-expenditure rows over several months and years: blank codes, a blank source,
/// kopecks, a negative amount, a closing entry; three records fall in 2023/05.
std::vector<Row> factRows();
/// Plan rows with three amounts; two fall in 2023/05.
std::vector<Row> limitRows();

}  // namespace zatrax::test
