/*
 * Checks an entry table before VVOD appends its blank rows, and returns the message for the first
 * fault found or nullopt. Year, month and institution are checked even when no column shows them,
 * because the closing looks them up too.
 */
#include <algorithm>
#include <string>

#include "entry/entry.h"
#include "platform/file_names.h"
#include "store/catalogue.h"

using namespace zatrax::platform;

namespace zatrax::entry {
namespace {

bool numeric(char type) { return type == 'N' || type == 'F'; }

}  // namespace

std::optional<Text> tableFault(const Table& table, const std::vector<std::string>& fields) {
  const Layout& expected = store::layoutOf(upperAscii(table.path().filename().string()) == "LIMIT.DB" ? "LIMIT.DB" : "FACT.DB");
  std::vector<std::string> needed = {"YEAR", "MONTH", "ORG"};
  for (const auto& f : fields)
    if (std::find(needed.begin(), needed.end(), f) == needed.end()) needed.push_back(f);
  const Text damaged = ru("Таблица ") + table.path().filename().string() + ru(" повреждена: ");
  for (const auto& name : needed) {
    int f = table.field(name);
    if (f < 0) return damaged + ru("нет поля ") + name + "!";
    auto want = std::find_if(expected.begin(), expected.end(), [&](const FieldDef& d) { return d.name == name; });
    // N and F count as the same kind, so only a number against a non-number is a fault. A field
    // the expected layout doesn't know merely has to exist.
    if (want != expected.end() && numeric(want->type) != numeric(table.layout()[static_cast<std::size_t>(f)].type))
      return damaged + ru("поле ") + name + ru(" неверного типа!");
  }
  return std::nullopt;
}

}  // namespace zatrax::entry
