#pragma once
// A program folder with helpers for copies: setting the day, making a copy, reading an
// archive back with the standard unzip tool.
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_folder.h"

namespace zatrax::test {

/// Runs a shell command; its standard output, and its exit status in `status`.
std::string shell(const std::string& command, int* status = nullptr);

/// Quotes a path for the shell.
std::string shellQuoted(const std::filesystem::path& p);

/// The entry names of an archive as `unzip -Z1` lists them.
std::vector<std::string> unzipNames(const std::filesystem::path& zip);

/// The bytes of one entry as `unzip -p` gives them.
std::string unzipData(const std::filesystem::path& zip, const std::string& entry);

/// `n` bytes that do not compress.
std::string randomBytes(std::size_t n);

class BackupTest : public ProgramFolderTest {
 protected:
  void SetUp() override;

  void today(int y, unsigned m, unsigned d) {
    clock.set(ui::DateTime{std::chrono::year(y) / m / d, 12, 0, 0});
  }
  /// The folder of the copy with this name under ZIP.
  std::filesystem::path copyFolder(const std::string& name) const { return ctx->pathZip() / name; }
  std::filesystem::path archive(const std::string& name) const { return copyFolder(name) / "ZATRAX.ZIP"; }
  /// Makes a copy on the given day without the question, declining "Сохранить как".
  void copyOn(int y, unsigned m, unsigned d);
  /// Runs a routine while no file may grow past `bytes`: a disk that fills up meanwhile.
  void runOnAFullDisk(const std::string& routine, std::size_t bytes);
  /// Puts records into FACT.DB replacing what it held.
  void factHolds(const std::vector<Row>& rows);
  std::string factBytes() const { return readFile(db("FACT.DB")); }
  /// The DATEZIP values of DATEZIP.DB, one per record.
  std::vector<std::string> backupDates() const;

  const std::vector<Row> dataA = {{{"YEAR", "2010"}, {"MONTH", "1"}, {"KOD", "211"}, {"SUMMA", "1500.25"}}};
  const std::vector<Row> dataB = {{{"YEAR", "2010"}, {"MONTH", "1"}, {"KOD", "211"}, {"SUMMA", "1500.25"}},
                                  {{"YEAR", "2010"}, {"MONTH", "2"}, {"KOD", "226"}, {"SUMMA", "77.10"}}};
};

}  // namespace zatrax::test
