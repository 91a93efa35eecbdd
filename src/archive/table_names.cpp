/*
 * Ties the numbers of the table choice to captions and file names; the order of the captions must
 * match those numbers.
 */
#include "archive/table_names.h"

namespace zatrax::archive {

using platform::ru;

ui::Lines tableChoiceItems() {
  return {ru("База фактических расходов"), ru("База данных по смете, ассигнованиям (ЛБО), кассовым расходам")};
}

// Any value but 1 gives the LIMIT.DB pair, so callers turn away 0 first.
std::string workingTable(int vibor) { return vibor == 1 ? "FACT.DB" : "LIMIT.DB"; }
std::string archiveTable(int vibor) { return vibor == 1 ? "AFACT.DB" : "ALIMIT.DB"; }

}  // namespace zatrax::archive
