#pragma once
// What a benchmark checks of the tables it rewrote before its figures count: the same
// records (as a multiset), in key order.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf_table.h"

namespace zatrax::bench {

/// The live records of a table as a multiset: their number and two sums of hashes of
/// their bytes, which no reordering changes and a dropped, doubled or altered record
/// does.
struct RecordSet {
  std::uint64_t count = 0;
  std::uint64_t sum = 0;
  std::uint64_t squares = 0;
  friend bool operator==(const RecordSet&, const RecordSet&) = default;
};

inline RecordSet recordSet(const std::filesystem::path& table,
                           const std::function<bool(const platform::RecordView&)>& take = nullptr) {
  RecordSet set;
  auto t = platform::Table::open(table, platform::OpenMode::Shared);
  const std::size_t length = t->recordLength() - 1;
  t->forEach([&](const platform::RecordView& r) {
    if (take && !take(r)) return;
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a of the field bytes
    for (std::size_t i = 1; i <= length; ++i) h = (h ^ static_cast<unsigned char>(r.data()[i])) * 1099511628211ULL;
    ++set.count;
    set.sum += h;
    set.squares += h * h;
  });
  return set;
}

/// Empty when the table's records are in ascending order of `keys` (numbers by value,
/// text byte by byte) and none is marked deleted; else what is wrong.
inline std::string keyOrderFault(const std::filesystem::path& table, const std::vector<std::string>& keys) {
  auto t = platform::Table::open(table, platform::OpenMode::Shared);
  std::vector<int> fields;
  for (const auto& k : keys) fields.push_back(t->fieldOrThrow(k));
  std::vector<char> numeric;
  for (int f : fields) {
    const char type = t->layout()[static_cast<std::size_t>(f)].type;
    numeric.push_back(type == 'N' || type == 'F');
  }
  std::string previous, fault;
  std::uint32_t live = 0;
  t->forEach([&](const platform::RecordView& r) {
    ++live;
    std::string key;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (numeric[i]) {
        // Biased so that the bytes compare like the values, negative ones included.
        const auto v = static_cast<std::uint64_t>(r.scaled(fields[i], 4)) ^ (std::uint64_t{1} << 63);
        for (int b = 7; b >= 0; --b) key += static_cast<char>((v >> (8 * b)) & 0xFF);
      } else {
        key += r.raw(fields[i]);
      }
    }
    if (fault.empty() && live > 1 && key < previous) fault = "record " + std::to_string(live) + " out of key order";
    previous = std::move(key);
  });
  if (fault.empty() && live != t->recCount()) fault = "deleted records remain";
  return fault;
}

}  // namespace zatrax::bench
