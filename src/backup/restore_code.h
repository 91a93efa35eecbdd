#pragma once
// The restore code that a copy older than 20 days asks for. The support service computes
// it for the caller's date (docs/backup.md):
//   code = 100000 + (YYYYMMDD * key) mod 900000
// where YYYYMMDD is the date as a number (20100201) and key is the setting REZIPKEY.
#include <chrono>

#include "ui/context.h"

namespace zatrax::backup {

/// The code accepted on `day` with `key`: six digits, 100000 to 999999.
long restoreCode(std::chrono::year_month_day day, long long key);

/// The code accepted today under the context's key.
long restoreCode(const ui::Context& ctx);

}  // namespace zatrax::backup
