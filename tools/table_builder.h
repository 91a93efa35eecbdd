#pragma once
// Writes a table of the data folder from scratch, record image by record image, in
// one sequential pass (fast enough for the million-record tables of the benchmarks).
// A value that does not fit its field is an error of the generator, never cut.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/dbf_field.h"
#include "platform/dbf_table.h"

namespace zatrax::sample {

class TableBuilder {
 public:
  /// Replaces the table at `path` (which must exist: its layout is kept); the new
  /// contents appear when commit() is called.
  explicit TableBuilder(const std::filesystem::path& path);

  /// Field position by name; throws std::invalid_argument for an unknown field.
  int field(std::string_view name) const;

  /// Starts a new record with every field blank.
  TableBuilder& row();
  /// Character field from CP866 text; throws std::length_error when longer than the field.
  TableBuilder& text(int field, std::string_view cp866);
  /// Numeric field from a value scaled by 10^decimals of the field; throws when it
  /// does not fit.
  TableBuilder& number(int field, std::int64_t scaled);
  TableBuilder& date(int field, std::chrono::year_month_day day);
  TableBuilder& text(std::string_view name, std::string_view cp866) { return text(field(name), cp866); }
  TableBuilder& number(std::string_view name, std::int64_t scaled) { return number(field(name), scaled); }
  TableBuilder& date(std::string_view name, std::chrono::year_month_day d) { return date(field(name), d); }
  /// Appends the current record.
  void add();
  /// Writes the table under its name.
  void commit();

 private:
  platform::Layout layout_;
  std::vector<char> record_;
  std::unique_ptr<platform::DbfWriter> writer_;
};

}  // namespace zatrax::sample
