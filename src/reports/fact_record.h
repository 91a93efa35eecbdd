#pragma once
// One record of an expense or plan table (FACT.DB, LIMIT.DB, their archives and
// extracts) as every reader of the records sees it: the reports, the budget execution
// and the data check.
#include <cstdint>
#include <string_view>

#include "platform/dbf_table.h"
#include "platform/money.h"
#include "platform/number_reader.h"

namespace zatrax::reports {

using platform::Money;
using platform::Text;

/// The closing entry's journal, "ЗАК/ЗП".
const Text& closingJournal();
/// A record is the closing entry when its MO begins with "ЗАК/ЗП".
bool isClosingEntry(std::string_view mo);

/// Positions of the classification and amount fields of FACT.DB, LIMIT.DB or an
/// extract of either, looked up once per table. summa1/summa2 are -1 without them.
struct RecordFields {
  explicit RecordFields(const platform::Table& t);
  int year, month, bill, org, mo, razdel, kod, podkod, statn, summa;
  int summa1 = -1;
  int summa2 = -1;
  // The numbers every report reads of every record, read the quick way.
  platform::NumberReader statnReader, summaReader, summa1Reader, summa2Reader, yearReader, monthReader;
};

/// One record of an expense or plan table, read field by field on demand.
class FactRecord {
 public:
  FactRecord(const platform::RecordView& r, const RecordFields& f) : r_(r), f_(f) {}
  std::int64_t year() const { return f_.yearReader.read(r_); }
  std::int64_t month() const { return f_.monthReader.read(r_); }
  std::int64_t bill() const { return r_.num(f_.bill); }
  std::int64_t org() const { return r_.num(f_.org); }
  std::int64_t statn() const { return f_.statnReader.read(r_); }
  /// Character fields as stored (blank-padded).
  std::string_view mo() const { return r_.raw(f_.mo); }
  std::string_view razdel() const { return r_.raw(f_.razdel); }
  std::string_view kod() const { return r_.raw(f_.kod); }
  std::string_view podkod() const { return r_.raw(f_.podkod); }
  Money summa() const { return Money(f_.summaReader.read(r_)); }
  Money summa1() const { return f_.summa1 < 0 ? Money() : Money(f_.summa1Reader.read(r_)); }
  Money summa2() const { return f_.summa2 < 0 ? Money() : Money(f_.summa2Reader.read(r_)); }
  bool closingEntry() const { return isClosingEntry(mo()); }
  const platform::RecordView& view() const { return r_; }
  const RecordFields& fields() const { return f_; }

 private:
  const platform::RecordView& r_;
  const RecordFields& f_;
};

}  // namespace zatrax::reports
