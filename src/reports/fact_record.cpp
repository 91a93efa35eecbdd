/*
 * Recognises the closing entry by its journal prefix and resolves a table's field positions and
 * number readers once, for use with each of its records.
 */
#include "reports/fact_record.h"

#include "platform/cp866.h"

using namespace zatrax::platform;

namespace zatrax::reports {

const Text& closingJournal() {
  static const Text t = ru("ЗАК/ЗП");
  return t;
}

bool isClosingEntry(std::string_view mo) { return startsWith(mo, closingJournal()); }

// Members are initialised in declaration order, so the positions must stay declared ahead of the
// readers built from them. The two optional amounts may be absent, which FactRecord checks before
// reading.
RecordFields::RecordFields(const Table& t)
    : year(t.fieldOrThrow("YEAR")),
      month(t.fieldOrThrow("MONTH")),
      bill(t.fieldOrThrow("BILL")),
      org(t.fieldOrThrow("ORG")),
      mo(t.fieldOrThrow("MO")),
      razdel(t.fieldOrThrow("RAZDEL")),
      kod(t.fieldOrThrow("KOD")),
      podkod(t.fieldOrThrow("PODKOD")),
      statn(t.fieldOrThrow("STATN")),
      summa(t.fieldOrThrow("SUMMA")),
      summa1(t.field("SUMMA1")),
      summa2(t.field("SUMMA2")),
      statnReader(t.layout(), statn, 0),
      summaReader(t.layout(), summa, 2),
      summa1Reader(t.layout(), summa1, 2),
      summa2Reader(t.layout(), summa2, 2),
      yearReader(t.layout(), year, 0),
      monthReader(t.layout(), month, 0) {}

}  // namespace zatrax::reports
