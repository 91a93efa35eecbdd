/*
 * Assembles records in one reused buffer and passes them to a DbfWriter. For each record the order
 * is row() to blank the buffer, the setters to place values at their field offsets, then add(); a
 * single commit() at the end publishes the table.
 */
#include "table_builder.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/file_names.h"
#include "platform/money.h"

using namespace zatrax::platform;

namespace zatrax::sample {

// The layout is read from the existing file before the writer is opened on the same path with it.
TableBuilder::TableBuilder(const std::filesystem::path& path) {
  auto existing = resolveFile(path);
  layout_ = normalizeLayout(Table::readLayout(existing));
  writer_ = std::make_unique<DbfWriter>(existing, layout_);
  record_.assign(writer_->recordLength(), ' ');
}

// Scans the layout by upper-cased name; loops over many records can look a position up once and
// use the int overloads.
int TableBuilder::field(std::string_view name) const {
  std::string up = upperAscii(std::string(name));
  for (std::size_t i = 0; i < layout_.size(); ++i)
    if (layout_[i].name == up) return static_cast<int>(i);
  throw std::invalid_argument("no field " + up);
}

TableBuilder& TableBuilder::row() {
  std::fill(record_.begin(), record_.end(), ' ');
  return *this;
}

TableBuilder& TableBuilder::text(int f, std::string_view cp866) {
  const FieldDef& d = layout_.at(static_cast<std::size_t>(f));
  if (d.type != 'C' || cp866.size() > static_cast<std::size_t>(d.length))
    throw std::length_error("text \"" + fromCp866(cp866) + "\" does not fit field " + d.name);
  // Byte 0 is the deletion mark, left blank for a live record, so fields start one byte later. The
  // rest of the field keeps what the buffer held, normally the blanks from row().
  std::memcpy(&record_[1 + static_cast<std::size_t>(d.offset)], cp866.data(), cp866.size());
  return *this;
}

TableBuilder& TableBuilder::number(int f, std::int64_t scaled) {
  const FieldDef& d = layout_.at(static_cast<std::size_t>(f));
  std::string t = formatDecimal(scaled, d.decimals);
  if (d.type != 'N' || t.size() > static_cast<std::size_t>(d.length))
    throw std::length_error("number " + t + " does not fit field " + d.name);
  // Right-aligns the digits: "123.45" in a field of width 10 starts 4 bytes in.
  std::memcpy(&record_[1 + static_cast<std::size_t>(d.offset) + d.length - t.size()], t.data(), t.size());
  return *this;
}

TableBuilder& TableBuilder::date(int f, std::chrono::year_month_day day) {
  const FieldDef& d = layout_.at(static_cast<std::size_t>(f));
  if (d.type != 'D' || !day.ok()) throw std::invalid_argument("bad date for field " + d.name);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  // Copies the eight digits without the terminating zero: 24 July 2019 is stored as 20190724.
  std::memcpy(&record_[1 + static_cast<std::size_t>(d.offset)], buf, 8);
  return *this;
}

// Leaves the buffer as it is, so without a new row() the next record would inherit these values.
void TableBuilder::add() { writer_->add(record_.data()); }

void TableBuilder::commit() { writer_->commit(); }

}  // namespace zatrax::sample
