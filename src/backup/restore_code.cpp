#include "backup/restore_code.h"

#include "backup/backup.h"

namespace zatrax::backup {
namespace {

// The one place the key is written down; the support service keeps the same number.
constexpr long long kKey = 739391;

}  // namespace

void createBackupSettings(ui::Context& ctx) {
  ctx.settings.set("REZIPKEY", ui::Value::of(static_cast<double>(kKey)));
}

long restoreCode(std::chrono::year_month_day day, long long key) {
  long long ymd = static_cast<int>(day.year()) * 10000LL + static_cast<unsigned>(day.month()) * 100LL +
                  static_cast<unsigned>(day.day());
  long long rest = ((ymd % 900000) * (key % 900000)) % 900000;
  if (rest < 0) rest += 900000;
  return static_cast<long>(100000 + rest);
}

long restoreCode(const ui::Context& ctx) {
  long long key = ctx.settings.has("REZIPKEY") ? static_cast<long long>(ctx.settings.number("REZIPKEY")) : kKey;
  return restoreCode(ctx.clock.today(), key);
}

}  // namespace zatrax::backup
