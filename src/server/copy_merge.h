#pragma once
// A working copy put in step with the rows the server changed since it was fetched,
// without fetching it whole: the records kept as they are, those changed or added on
// the server put where the key's order puts them, those deleted there left out.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/dbf_table.h"

namespace zatrax::server {

/// A row of the server's in the copy's form: its id and its record past the deletion flag.
struct ServerRecord {
  std::int64_t id;
  std::string bytes;
};

/// The copy's records in their order, each the server's row `ids[i]` (0: a record not on
/// the server), with what changed.
struct CopyInStep {
  const std::vector<std::int64_t>& ids;
  std::vector<ServerRecord> changed;  ///< added or changed on the server
  std::unordered_set<std::int64_t> gone;
};

/// Where each record written came from: its index among the old records (>= 0), or
/// -1 - its index in `changed`.
using Origins = std::vector<std::int64_t>;

/// Whether the changes can be written into the records where they stand: nothing
/// added, deleted, or moved by its key. `at` then holds each change's record index.
bool changesInPlace(platform::Table& old, const CopyInStep& step, const std::vector<std::string>& key,
                    std::vector<std::uint32_t>& at);

/// Writes the records of `old` into `out` with the changes: one left out when it is
/// gone or changed, each changed one before the first kept record its key (then its id)
/// is below, in that order; records not on the server go last, in their order.
Origins mergeChanges(platform::Table& old, CopyInStep& step, const std::vector<std::string>& key,
                     platform::DbfWriter& out);

}  // namespace zatrax::server
